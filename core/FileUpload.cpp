#include "core/FileUpload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "platform/Bytes.h"

#include <algorithm>

namespace {

/// How much of the end of the server's file is compared before anything is appended to it, and how far back from
/// its end the comparison may reach where those bytes repeat.
constexpr std::int64_t ComparedEnd = 4096;
constexpr std::int64_t FarthestComparison = 64 * 1024;

} // namespace

FileUpload::FileUpload(Session& session, Batch& batch, UploadFolders& folders, ExistsJudge& judge,
                       std::string folderKey, std::string localPath)
    : Link(session),
      Run(batch),
      Folders(folders),
      Judge(judge),
      FolderKey(std::move(folderKey)),
      LocalPath(std::move(localPath)),
      RemoteName(session.Opts.LowerCaseOnUpload() ? LowerCase(NamePart(LocalPath)) : NamePart(LocalPath))
{}

Attempt FileUpload::UploadFile()
{
    if (!Folders.Enter(FolderKey))
        return Attempt::Failed;
    Measured = LocalFileVersion(LocalPath);
    BytesTotal = std::max<std::int64_t>(Measured.Size, 0);
    // What was appended from another version of the file is no part of this one, and only the whole file makes up
    // for it.
    if (Chosen == Plan::Append && SentOtherVersion())
        Chosen = Plan::Store;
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
    if (!Sent || SentOtherVersion() || !Folders.Enter(FolderKey))
        return false;
    const auto size = Chosen == Plan::Append ? MeasureTarget().Size : OwnStump();
    if (!size || *size <= MostAtTarget || *size > BytesTotal)
        return false;
    MostAtTarget = *size;
    return true;
}

bool FileUpload::FindOlder()
{
    const FolderIndex& index = Folders.IndexOf(FolderKey);
    if (!index.Find(RemoteName) && (!index.IsComplete() || MayBeUnlisted())) {
        if (const auto size = Link.Ftp.Size(RemoteName)) {
            Older = {RemoteName, size, false};
            return true;
        }
        if (!Link.Ftp.WasNotFound() &&
            (MayBeUnlisted() || !(Link.Ftp.IsOpen() && (index.IsComplete() || Folders.Relist(FolderKey)))))
            return false;
    }
    if (const FolderIndex::Item* listed = index.Find(RemoteName)) {
        Older = *listed;
        if (!Older->Size)
            Older->Size = Link.Ftp.Size(Older->Name);
    }
    return true;
}

Attempt FileUpload::Decide()
{
    return FindOlder() ? ApplyRule() : Attempt::Failed;
}

Attempt FileUpload::ApplyRule()
{
    switch (Older ? Judge.JudgeFile(NamePart(LocalPath), Older->Size, BytesTotal) : FileVerdict::Overwrite) {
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
        return AppendAndVerify(*target.Size);
    if (Sent)
        return *target.Size == BytesTotal && Sent->ConnectionLost ? AcceptAsWhole() : Attempt::Failed;
    Link.Logbook.AddLog("Skipped " + LocalPath);
    return Attempt::Done;
}

Attempt FileUpload::StoreOrComplete()
{
    const std::optional<std::int64_t> size = Sent && !SentOtherVersion() ? MeasureTarget().Size : std::nullopt;
    if (!Link.Ftp.IsOpen())
        return Attempt::Failed;
    // Where no file was there before, one larger than all that this upload sent has come from elsewhere.
    if (!Older && size && *size > Sent->End) {
        Older = {RemoteName, size, false};
        Sent.reset();
        return ApplyRule();
    }
    const auto stump = OwnStump(size);
    if (stump == BytesTotal && Sent->ConnectionLost)
        return AcceptAsWhole();
    return stump > 0 && stump < BytesTotal && ServerAppends ? AppendAndVerify(*stump) : Send(std::nullopt);
}

/// The server may have gone on writing a broken transfer's data after it told the size.
Attempt FileUpload::AppendAndVerify(std::int64_t offset)
{
    StartCheck start = StartCheck::Differs;
    try {
        start = CheckStart(offset);
    } catch (const std::system_error& error) {
        return Run.Fail(error.code().message());
    }
    if (!Run.IsIn(FolderKey))
        return Attempt::Failed;
    if (start != StartCheck::Same) {
        // This upload's own stump may be replaced; the user's file stays as it is.
        if (Chosen == Plan::Store)
            return Send(std::nullopt);
        return Run.Fail(start == StartCheck::Differs
                            ? "the server's file is not the start of the local one"
                            : "nothing shows that the server's file is the start of the local one");
    }
    if (Send(offset) != Attempt::Done)
        return Attempt::Failed;
    const auto size = Link.Ftp.Size(RemoteName);
    Sent->ConnectionLost = !Link.Ftp.IsOpen();
    if (size && size != Sent->End) {
        Chosen = Plan::Store;
        Sent.reset();
    }
    return Sent && Link.Ftp.IsOpen() ? Attempt::Done : Attempt::Failed;
}

/// All of the file is there; only the server's last word went missing.
Attempt FileUpload::AcceptAsWhole()
{
    Folders.IndexOf(FolderKey).NoteStored(RemoteName, BytesTotal);
    return Attempt::Done;
}

Attempt FileUpload::Send(std::optional<std::int64_t> appendAt)
{
    LogStep(appendAt ? "Append " : Older ? "Overwrite " : "Upload ");
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    const std::int64_t offset = appendAt.value_or(0);
    Link.Progress.Start(BytesTotal, offset);
    const TransferResult result =
        appendAt ? Link.Ftp.Append(LocalPath, RemoteName, offset) : Link.Ftp.Put(LocalPath, RemoteName);
    Link.Progress.Stop();

    if (result.Started)
        Sent = {appendAt && Sent ? Sent->From : offset, offset + result.Bytes, Measured, !Link.Ftp.IsOpen()};
    else if (appendAt && Link.Ftp.IsOpen())
        ServerAppends = false;
    if (result.Succeeded)
        Folders.IndexOf(FolderKey).NoteStored(RemoteName, offset + result.Bytes);
    // The client sees a change only while it reads, not before it has opened the file or after its end.
    if (result.Started && (SentOtherVersion() || (result.Succeeded && offset + result.Bytes != BytesTotal))) {
        const std::string reason = "it changed while it was being sent";
        Link.Logbook.AddLog("$Not sent: " + LocalPath + " (" + reason + ")");
        RemoveMixedCopy();
        return Run.Fail(reason);
    }
    return result.Succeeded ? Attempt::Done : Attempt::Failed;
}

// The server's bytes are compared from the end of its file back, and the count that comes shows that it began where
// it was asked to. Those before stay unseen, so the compared ones must be such as another file would hardly hold at
// the same place: not a run of zeros or a short pattern again and again, unless they are all of the file, or this
// upload's own record vouches for it.
FileUpload::StartCheck FileUpload::CheckStart(std::int64_t size)
{
    if (size == 0)
        return StartCheck::Same;
    const std::int64_t from = std::max<std::int64_t>(size - FarthestComparison, 0);
    const std::string local = LocalFileBytes(LocalPath, from, static_cast<std::size_t>(size - from));
    if (std::ssize(local) != size - from)
        return StartCheck::Differs;

    const bool vouched = Sent && Sent->From < size && size <= Sent->End;
    std::int64_t count = std::min(ComparedEnd, std::ssize(local));
    const auto end = [&] { return std::string_view(local).substr(local.size() - count); };
    while (!vouched && count < std::ssize(local) && RepeatsWithinHalf(end()))
        count = std::min(count + ComparedEnd, std::ssize(local));
    if (!vouched && count < size && RepeatsWithinHalf(end()))
        return StartCheck::ShowsNothing;
    if (!Link.Ftp.EnsureBinary())
        return StartCheck::Differs;
    return Link.Ftp.EndsWith(RemoteName, size - count, std::string(end())) ? StartCheck::Same : StartCheck::Differs;
}

// What the server holds was read from more than one version of the file, or from another than there is now, and its
// end may well be the local file's at that place: left there, it would pass for a start. A store begins at byte 0, so
// what it leaves is all its own, over an older file too, unless the server keeps the older file until a transfer ends.
// What was appended to the user's start holds the user's bytes, and stays.
void FileUpload::RemoveMixedCopy()
{
    const std::string shown = FolderKey + RemoteName;
    const Measurement target = Chosen == Plan::Store && Link.Ftp.IsOpen() ? MeasureTarget() : Measurement{};
    if (target.Size && *target.Size <= Sent->End && !MayBeOlderFile(target.Size) && Run.IsIn(FolderKey) &&
        Link.Ftp.Dele(RemoteName)) {
        Folders.IndexOf(FolderKey).NoteRemoved(RemoteName);
        Sent.reset();
        Link.Logbook.AddLog("$Removed from the server: " + shown + " (parts of different versions of " + LocalPath +
                            ")");
    } else if (!(target.Answered && !target.Size)) {
        Link.Logbook.AddLog("$Left on the server: " + shown + " (it may hold parts of different versions of " +
                            LocalPath + ")");
    }
}

FileUpload::Measurement FileUpload::MeasureTarget()
{
    if (const auto size = Link.Ftp.Size(RemoteName))
        return {true, size};
    if (MayBeUnlisted())
        return Link.Ftp.WasNotFound() ? Measurement{true, std::nullopt} : Measurement{};
    if (!Folders.Relist(FolderKey))
        return {};
    const FolderIndex::Item* listed = Folders.IndexOf(FolderKey).Find(RemoteName);
    if (!listed || listed->Name != RemoteName || listed->IsFolder)
        return {true, std::nullopt};
    return {listed->Size.has_value(), listed->Size};
}

std::optional<std::int64_t> FileUpload::OwnStump()
{
    if (!Sent || SentOtherVersion())
        return std::nullopt;
    return OwnStump(MeasureTarget().Size);
}

std::optional<std::int64_t> FileUpload::OwnStump(std::optional<std::int64_t> size) const
{
    if (!Sent || SentOtherVersion())
        return std::nullopt;
    return size <= Sent->End && !MayBeOlderFile(size) ? size : std::nullopt;
}

// Some servers store under a hidden name until the end, so a broken transfer leaves the older file in place.
bool FileUpload::MayBeOlderFile(std::optional<std::int64_t> size) const
{
    return Older && Older->Name == RemoteName && (!Older->Size || Older->Size == size);
}

void FileUpload::LogStep(const char* verb)
{
    Link.Logbook.AddLog(verb + LocalPath + ' ' + RemoteName);
}
