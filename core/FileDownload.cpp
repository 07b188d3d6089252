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
    const std::int64_t localSize = GetLocalFileSize(LocalPath);
    const FileVerdict verdict = judge.JudgeFile(NamePart(LocalPath), localSize, BytesTotal);
    if (verdict == FileVerdict::Overwrite) {
        Chosen = Plan::Overwrite;
    } else if (verdict == FileVerdict::Append && (!BytesTotal || localSize < BytesTotal)) {
        Chosen = Plan::Append;
        MostAtTarget = Vouched = UsersStump = localSize;
    }
    return Chosen != Plan::Undecided;
}

Attempt FileDownload::DownloadFile()
{
    // A resume that failed vouches for nothing that it wrote, least of all for a stump that has come to the file's
    // size.
    if (LastResumeFailed && GetLocalFileSize(Into) == BytesTotal)
        TakeBackResume();
    if (NoStartOfIt)
        return Run.Fail("the server's file does not go on from the local one");
    if (PlacementFailed)
        return Complete(); // the file is whole beside its target, and only its placing is to be tried again
    // An older file stays whole until the new one is, and so does the start of this one that the user asked to have
    // completed, once the server's offsets are not to be trusted. Where the target's folder takes no new file, the
    // new one arrives in the program's own folder and is written over the older one once it is whole.
    try {
        if (Chosen == Plan::Overwrite || (Chosen == Plan::Append && FetchWhole))
            Into =
                (Replacement ? *Replacement : Replacement.emplace(LocalPath, CacheFolderPath(), &Link.Removal)).Path();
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

    const std::int64_t stump = resume ? GetLocalFileSize(Into) : 0;
    const ResumePoint from = resume ? ResumePointIn(stump) : ResumePoint{};
    Link.Progress.Start(BytesTotal.value_or(0), from.Offset);
    // A part is held by its own lock from its creation until it takes the target's place.
    const auto lock = Replacement ? FtpCommands::LocalLock::HeldByOwner : FtpCommands::LocalLock::Take;
    const TransferResult result =
        resume ? Link.Ftp.RestGet(RemoteName, Into, from.Offset, lock) : Link.Ftp.Get(RemoteName, Into, lock);
    Link.Progress.Stop();

    if (result.Started) {
        LastResumeFailed = resume && !result.Succeeded;
        TotalWhenWritten = BytesTotal;
        ConnectionWasLost = !Link.Ftp.IsOpen();
        if (resume) {
            LastResumedFrom = stump;
            JudgeResume(from, stump, result);
        } else {
            Vouched = GetLocalFileSize(Into); // every byte came in order from the start
            HoldsUnvouched = false;
        }
    } else if (resume && Link.Ftp.IsOpen()) {
        ServerRestarts = false;
    }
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

// A resume begins a little before the end of the stump, so that the server sends again some bytes that we hold. They
// are compared before anything is written, so a server that begins elsewhere changes nothing. They show that it began
// at the offset, rather than at byte 0 as one that ignores the offset does, only where they differ from the file's
// first bytes. One byte further on they do, unless the stump begins and ends with runs of a single byte.
FileDownload::ResumePoint FileDownload::ResumePointIn(std::int64_t stump) const
{
    constexpr std::int64_t overlap = 4096;
    const std::int64_t first = stump - std::clamp<std::int64_t>(stump - 1, 0, overlap);
    try {
        for (const std::int64_t offset : {first, first + 1}) {
            if (offset >= stump)
                break;
            const auto count = static_cast<std::size_t>(stump - offset);
            if (LocalFileBytes(Into, offset, count) != LocalFileBytes(Into, 0, count))
                return {.Offset = offset, .Telling = true};
        }
    } catch (const std::system_error&) {
    }
    return {.Offset = first, .Telling = false};
}

// The bytes that a resume adds are vouched for once the server has shown that it begins at the offset: by sending
// the stump's end as it is where that differs from the file's start, or by the count of a resume that ends. One that
// sends other bytes, or more than the file has after the offset, began elsewhere, and no offset of it is built on.
void FileDownload::JudgeResume(const ResumePoint& from, std::int64_t stump, const TransferResult& result)
{
    const bool tooMany = BytesTotal && result.Bytes > *BytesTotal - from.Offset;
    // A file of the user's that does not begin as the server's file does cannot be completed from it, and is left as
    // the user had it: the user asked to have it completed, not replaced.
    if (result.Diverged && !result.DivergedFromStart && Chosen == Plan::Append && stump == UsersStump) {
        NoStartOfIt = true;
        return;
    }
    if (result.Diverged || tooMany) {
        TakeBackResume();
        return;
    }
    const bool ended = result.Succeeded && BytesTotal && result.Bytes == *BytesTotal - from.Offset;
    const std::int64_t size = GetLocalFileSize(Into);
    if ((from.Telling && result.Bytes >= stump - from.Offset) || ended) {
        Vouched = std::max(Vouched, size);
        HoldsUnvouched = false;
    } else if (size > Vouched) {
        HoldsUnvouched = true;
    }
}

void FileDownload::LeaveWhatIsVouchedFor()
{
    if (!HoldsUnvouched)
        return;
    try {
        TruncateLocalFile(Into, Vouched);
    } catch (const std::system_error&) {
    }
    HoldsUnvouched = false;
}

// Should this file be given up, what stays is sound: a user's first half under the append rule is left as the user
// had it.
void FileDownload::TakeBackResume()
{
    Vouched = std::min(Vouched, LastResumedFrom);
    try {
        TruncateLocalFile(Into, Vouched);
    } catch (const std::system_error&) {
    }
    HoldsUnvouched = false;
    LastResumeFailed = false;
    TotalWhenWritten.reset();
    FetchWhole = true;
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
