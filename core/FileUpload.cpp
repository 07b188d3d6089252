#include "core/FileUpload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "platform/Bytes.h"

namespace {

std::filesystem::file_time_type LastModified(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::last_write_time(path, ignored);
}

} // namespace

FileUpload::FileUpload(Session& session, UploadFolders& folders, ExistsJudge& judge, std::string folderKey,
                       std::string localPath)
    : Link(session),
      Folders(folders),
      Rules(judge),
      FolderKey(std::move(folderKey)),
      LocalPath(std::move(localPath)),
      RemoteName(session.Opts.LowerCaseOnUpload() ? LowerCase(NamePart(LocalPath)) : NamePart(LocalPath))
{}

Attempt FileUpload::UploadFile()
{
    if (!Folders.Enter(FolderKey))
        return Attempt::Failed;
    BytesTotal = GetLocalFileSize(LocalPath);
    switch (Chosen) {
    case Plan::Undecided:
        return Decide();
    case Plan::Append:
        return AppendToExisting();
    case Plan::Store:
        break;
    }
    return StoreOrComplete();
}

bool FileUpload::GotFurther()
{
    if (!Sent || !Folders.Enter(FolderKey))
        return false;
    const auto size = Chosen == Plan::Append ? MeasureTarget().Size : OwnStump();
    if (!size || *size <= MostAtTarget || *size > BytesTotal)
        return false;
    MostAtTarget = *size;
    return true;
}

Attempt FileUpload::Decide()
{
    const FolderIndex& index = Folders.IndexOf(FolderKey);
    if (const FolderIndex::Item* listed = index.Find(RemoteName)) {
        Older = *listed;
    } else if (!index.IsListed() || RemoteName.starts_with('.')) {
        // Many servers leave dot files out of their listings.
        if (const auto size = Link.Ftp.Size(RemoteName))
            Older = {RemoteName, size, false};
        else if (!Link.Ftp.WasRefusedForGood())
            return Attempt::Failed;
    }

    switch (Older ? Rules.JudgeFile(NamePart(LocalPath), Older->Size, BytesTotal) : FileVerdict::Overwrite) {
    case FileVerdict::Cancelled:
        return Attempt::Failed;
    case FileVerdict::Skip:
        Link.Logbook.AddLog("Skipped " + LocalPath);
        return Attempt::Done;
    case FileVerdict::Overwrite:
        Chosen = Plan::Store;
        break;
    case FileVerdict::Append:
        Chosen = Plan::Append;
        break;
    }
    return Attempt::Repeat;
}

Attempt FileUpload::AppendToExisting()
{
    const Measurement target = MeasureTarget();
    if (!target.Answered)
        return Attempt::Failed;
    if (!target.Size) {
        Chosen = Plan::Store;
        Older.reset();
        Sent.reset();
        return Send(std::nullopt);
    }
    MostAtTarget = std::max(MostAtTarget, *target.Size);
    if (*target.Size < BytesTotal)
        return Send(target.Size);
    if (!Sent)
        Link.Logbook.AddLog("Skipped " + LocalPath);
    return !Sent || *target.Size == BytesTotal ? Attempt::Done : Attempt::Failed;
}

Attempt FileUpload::StoreOrComplete()
{
    const auto stump = OwnStump();
    if (!Link.Ftp.IsOpen())
        return Attempt::Failed;
    if (stump == BytesTotal && Sent->ConnectionLost) {
        // Only the server's last word went missing.
        Folders.IndexOf(FolderKey).NoteStored(RemoteName, BytesTotal);
        return Attempt::Done;
    }
    if (!stump || *stump == 0 || *stump == BytesTotal || !ServerAppends)
        return Send(std::nullopt);

    if (Send(stump) != Attempt::Done)
        return Attempt::Failed;
    // The server may have gone on writing the broken transfer's data after it told the size.
    const auto size = Link.Ftp.Size(RemoteName);
    if (size && size != Sent->End)
        Sent.reset();
    return Sent && Link.Ftp.IsOpen() ? Attempt::Done : Attempt::Failed;
}

Attempt FileUpload::Send(std::optional<std::int64_t> appendAt)
{
    LogStep(appendAt ? "Append " : Older ? "Overwrite " : "Upload ");
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    const std::int64_t offset = appendAt.value_or(0);
    const auto modified = LastModified(LocalPath);
    Link.Progress.Start(BytesTotal, offset);
    const TransferResult result =
        appendAt ? Link.Ftp.Append(LocalPath, RemoteName, offset) : Link.Ftp.Put(LocalPath, RemoteName);
    Link.Progress.Stop();

    if (result.Started)
        Sent = {offset + result.Bytes, BytesTotal, modified, !Link.Ftp.IsOpen()};
    else if (appendAt && Link.Ftp.IsOpen())
        ServerAppends = false;
    if (!result.Succeeded)
        return Attempt::Failed;
    Folders.IndexOf(FolderKey).NoteStored(RemoteName, offset + result.Bytes);
    return Attempt::Done;
}

FileUpload::Measurement FileUpload::MeasureTarget()
{
    if (const auto size = Link.Ftp.Size(RemoteName))
        return {true, size};
    if (!Folders.Relist(FolderKey))
        return {};
    const FolderIndex::Item* listed = Folders.IndexOf(FolderKey).Find(RemoteName);
    if (!listed || listed->Name != RemoteName || listed->IsFolder)
        return {true, std::nullopt};
    return {listed->Size.has_value(), listed->Size};
}

std::optional<std::int64_t> FileUpload::OwnStump()
{
    if (!Sent || Sent->FileSize != GetLocalFileSize(LocalPath) || Sent->Modified != LastModified(LocalPath))
        return std::nullopt;
    const auto size = MeasureTarget().Size;

    // Some servers store under a hidden name until the end, so a broken transfer leaves the older file in place.
    const bool mayBeOlderFile = Older && Older->Name == RemoteName && (!Older->Size || Older->Size == size);
    return size <= Sent->End && !mayBeOlderFile ? size : std::nullopt;
}

void FileUpload::LogStep(const char* verb)
{
    Link.Logbook.AddLog(verb + LocalPath + ' ' + RemoteName);
}
