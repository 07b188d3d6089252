#include "core/FileDownload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"

FileDownload::FileDownload(Session& session, ExistsJudge& judge, std::string remoteName, std::string localPath,
                           std::optional<std::int64_t> listedSize)
    : Link(session),
      Rules(judge),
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

Attempt FileDownload::DownloadFile()
{
    if (!Measured && !Measure())
        return Attempt::Failed;
    Measured = Chosen == Plan::Undecided;
    if (Chosen == Plan::Undecided)
        return Decide();

    const std::int64_t localSize = GetLocalFileSize(LocalPath);
    if (HasOwnStump() && localSize == BytesTotal && ConnectionWasLost && SizeIsFresh)
        return Attempt::Done; // only the server's last word went missing
    if (Chosen == Plan::Append) {
        MostAtTarget = std::max(MostAtTarget, localSize);
        if (!BytesTotal || localSize < BytesTotal || TotalWhenWritten)
            return Receive(true);
        Link.Logbook.AddLog("Skipped " + RemoteName);
        return Attempt::Done;
    }
    return Receive(HasOwnStump() && ServerRestarts && localSize > 0 && localSize < BytesTotal);
}

bool FileDownload::GotFurther()
{
    const std::int64_t size = GetLocalFileSize(LocalPath);
    if (!HasOwnStump() || size <= MostAtTarget || size > BytesTotal)
        return false;
    MostAtTarget = size;
    return true;
}

Attempt FileDownload::Decide()
{
    if (!LocalFileExists(LocalPath)) {
        Chosen = Plan::Fetch;
        return Attempt::Repeat;
    }
    switch (Rules.JudgeFile(NamePart(LocalPath), GetLocalFileSize(LocalPath), BytesTotal)) {
    case FileVerdict::Cancelled:
        return Attempt::Failed;
    case FileVerdict::Skip:
        Link.Logbook.AddLog("Skipped " + RemoteName);
        return Attempt::Done;
    case FileVerdict::Overwrite:
        Chosen = Plan::Overwrite;
        break;
    case FileVerdict::Append:
        Chosen = Plan::Append;
        break;
    }
    return Attempt::Repeat;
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
    // A data connection that breaks cleanly looks like the end of the file, and some servers call that a success.
    const bool isShort = SizeIsFresh && GetLocalFileSize(LocalPath) < BytesTotal;
    return result.Succeeded && !isShort ? Attempt::Done : Attempt::Failed;
}

bool FileDownload::HasOwnStump() const
{
    return TotalWhenWritten && TotalWhenWritten == BytesTotal;
}
