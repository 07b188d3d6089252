#include "core/FileDownload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "platform/Shell.h"

FileDownload::FileDownload(Session& session, Batch& batch, std::string remoteName, std::string localPath,
                           std::optional<std::int64_t> listedSize)
    : Link(session),
      Run(batch),
      RemoteName(std::move(remoteName)),
      LocalPath(std::move(localPath)),
      BytesTotal(listedSize)
{}

bool FileDownload::Measure()
{
    Link.Logbook.AddLog("Download " + RemoteName);
    const auto size = Link.Ftp.Size(RemoteName);
    SizeIsFresh = size.has_value();
    if (size)
        BytesTotal = size;
    return Link.Ftp.IsOpen();
}

bool FileDownload::Decide(ExistsJudge& judge)
{
    if (Chosen != Plan::Undecided)
        return true;
    if (!LocalFileExists(LocalPath)) {
        Chosen = Plan::Fetch;
        return true;
    }
    const FileVerdict verdict = judge.JudgeFile(NamePart(LocalPath), GetLocalFileSize(LocalPath), BytesTotal);
    if (verdict == FileVerdict::Overwrite) {
        Chosen = Plan::Overwrite;
    } else if (verdict == FileVerdict::Append && (!BytesTotal || GetLocalFileSize(LocalPath) < BytesTotal)) {
        Chosen = Plan::Append;
        MostAtTarget = GetLocalFileSize(LocalPath);
    }
    return Chosen != Plan::Undecided;
}

Attempt FileDownload::DownloadFile()
{
    // A resume that failed vouches for nothing that it wrote, least of all for a stump that has come to the file's
    // size.
    if (LastResumeFailed && GetLocalFileSize(Into) == BytesTotal)
        TakeBackResume();
    if (PlacementFailed)
        return Complete(); // the file is whole beside its target, and only its placing is to be tried again
    // An older file stays whole until the new one is, and so does the start of this one that the user asked to have
    // completed, once the server's offsets are not to be trusted. Where the target's folder takes no new file, the
    // new one arrives in the program's own folder and is written over the older one once it is whole.
    try {
        if (Chosen == Plan::Overwrite || (Chosen == Plan::Append && FetchWhole))
            Into = (Replacement ? *Replacement : Replacement.emplace(LocalPath, CacheFolderPath())).Path();
    } catch (const std::system_error& error) {
        Replacement.reset();
        return Run.Fail("cannot write " + LocalPath + ": " + error.code().message());
    }
    const std::int64_t localSize = GetLocalFileSize(Into);
    if (!LastResumeFailed && HasOwnStump() && localSize == BytesTotal && ConnectionWasLost && SizeIsFresh)
        return Complete(); // only the server's last word went missing
    const bool ownStumpToComplete = HasOwnStump() && ServerRestarts && localSize > 0 && localSize < BytesTotal;
    return Receive(!FetchWhole && (Chosen == Plan::Append || ownStumpToComplete));
}

bool FileDownload::GotFurther()
{
    const std::int64_t size = GetLocalFileSize(Into);
    if (PlacementFailed || !HasOwnStump() || size <= MostAtTarget || size > BytesTotal)
        return false;
    MostAtTarget = size;
    return true;
}

Attempt FileDownload::Receive(bool resume)
{
    if (resume || Chosen == Plan::Overwrite || FetchWhole)
        Link.Logbook.AddLog((resume ? "Append " : "Overwrite ") + RemoteName + ' ' + LocalPath);
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    const std::int64_t offset = resume ? GetLocalFileSize(Into) : 0;
    Link.Progress.Start(BytesTotal.value_or(0), offset);
    const TransferResult result = [&] {
        const TFileBeside::Lending lending(Replacement ? &*Replacement : nullptr);
        return resume ? Link.Ftp.RestGet(RemoteName, Into) : Link.Ftp.Get(RemoteName, Into);
    }();
    Link.Progress.Stop();

    if (result.Started) {
        LastResumeFailed = resume && !result.Succeeded;
        LastResumeOffset = offset;
        TotalWhenWritten = BytesTotal;
        ConnectionWasLost = !Link.Ftp.IsOpen();
    } else if (resume && Link.Ftp.IsOpen()) {
        ServerRestarts = false;
    }
    // What came after the stump is the file's beginning once more, which must not be taken for its end.
    if (result.Started && resume && !result.Succeeded && StartedOver(offset))
        TakeBackResume();
    if (!result.Succeeded)
        return Attempt::Failed;
    if (HasExpectedSize(resume))
        return Complete();

    // Whatever the server has sent, it is nothing to build on.
    if (resume)
        TakeBackResume();
    FetchWhole = true;
    TotalWhenWritten.reset();
    return Run.Fail("it arrived with the wrong size");
}

// The stump as it was before the resume is sound, and stays, should this file be given up: a user's first half under
// the append rule is left as the user had it.
void FileDownload::TakeBackResume()
{
    try {
        TruncateLocalFile(Into, LastResumeOffset);
    } catch (const std::system_error&) {
    }
    LastResumeFailed = false;
    TotalWhenWritten.reset();
    FetchWhole = true;
}

// The bytes of a stump are the file's own, since they came in order from wherever its transfers began. A server that
// accepts an offset and yet sends from the start shows itself in the bytes that follow the stump. A file whose content
// repeats just so is fetched once more than needed.
bool FileDownload::StartedOver(std::int64_t offset) const
{
    const std::int64_t added = GetLocalFileSize(Into) - offset;
    if (offset <= 0 || added <= 0)
        return false;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>({added, offset, 64 * 1024}));
    try {
        return LocalFileBytes(Into, offset, count) == LocalFileBytes(Into, 0, count);
    } catch (const std::system_error&) {
        return true; // nothing that cannot be read is vouched for
    }
}

/// A data connection that breaks cleanly looks like the end of the file, and some servers call that a success.
bool FileDownload::HasExpectedSize(bool resumed)
{
    const std::int64_t size = GetLocalFileSize(Into);
    if (!BytesTotal || size == BytesTotal)
        return true;
    if (!SizeIsFresh && Link.Folder.RefreshRemoteList()) {
        const RemoteEntries& rows = Link.Folder.List.Rows();
        if (const auto row = std::ranges::find(rows, RemoteName, &RemoteEntry::Name); row != rows.end())
            BytesTotal = row->Size();
    }
    // A file may grow while it is read. After a resume, too much means that the server ignored the offset.
    return size == BytesTotal || (size > BytesTotal && !resumed);
}

bool FileDownload::HasOwnStump() const
{
    return TotalWhenWritten && TotalWhenWritten == BytesTotal;
}

Attempt FileDownload::Complete()
{
    if (!Replacement)
        return Attempt::Done;
    try {
        Replacement->TakePlace();
    } catch (const std::system_error& error) {
        PlacementFailed = true;
        return Run.Fail("cannot put it in place of " + LocalPath + ": " + error.code().message());
    }
    PlacementFailed = false;
    Replacement.reset();
    Into = LocalPath;
    return Attempt::Done;
}
