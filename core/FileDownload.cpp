#include "core/FileDownload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"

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
    const std::int64_t localSize = GetLocalFileSize(LocalPath);
    if (HasOwnStump() && localSize == BytesTotal && ConnectionWasLost && SizeIsFresh)
        return Attempt::Done; // only the server's last word went missing
    return Receive(Chosen == Plan::Append ||
                   (HasOwnStump() && ServerRestarts && localSize > 0 && localSize < BytesTotal));
}

bool FileDownload::GotFurther()
{
    const std::int64_t size = GetLocalFileSize(LocalPath);
    if (!HasOwnStump() || size <= MostAtTarget || size > BytesTotal)
        return false;
    MostAtTarget = size;
    return true;
}

Attempt FileDownload::Receive(bool resume)
{
    if (resume || Chosen == Plan::Overwrite)
        Link.Logbook.AddLog((resume ? "Append " : "Overwrite ") + RemoteName + ' ' + LocalPath);
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    Link.Progress.Start(BytesTotal.value_or(0), resume ? GetLocalFileSize(LocalPath) : 0);
    const TransferResult result =
        resume ? Link.Ftp.RestGet(RemoteName, LocalPath) : Link.Ftp.Get(RemoteName, LocalPath);
    Link.Progress.Stop();

    if (result.Started) {
        TotalWhenWritten = BytesTotal;
        ConnectionWasLost = !Link.Ftp.IsOpen();
    } else if (resume && Link.Ftp.IsOpen()) {
        ServerRestarts = false;
    }
    if (!result.Succeeded)
        return Attempt::Failed;
    if (HasExpectedSize(resume))
        return Attempt::Done;

    // Whatever the server has sent, it is nothing to build on.
    Chosen = Plan::Overwrite;
    TotalWhenWritten.reset();
    return Run.Fail("it arrived with the wrong size");
}

/// A data connection that breaks cleanly looks like the end of the file, and some servers call that a success.
bool FileDownload::HasExpectedSize(bool resumed)
{
    const std::int64_t size = GetLocalFileSize(LocalPath);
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
