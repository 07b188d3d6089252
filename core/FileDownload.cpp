#include "core/FileDownload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "platform/Bytes.h"
#include "platform/OwnFileRecord.h"
#include "platform/Shell.h"

namespace {

/// The least that a resume has sent again, and how far back from the end of what is vouched for it may begin.
constexpr std::int64_t LeastOverlap = 64;
constexpr std::int64_t FarthestReach = 1 << 20;

} // namespace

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
    Link.Removal.Settle(LocalPath); // an older file that a replacement has just put under this name is not judged
    if (!LocalFileExists(LocalPath)) {
        Chosen = Plan::Fetch;
        return true;
    }
    // The file that the user is asked about, and not one that takes its name later.
    Known.AtTarget = IdentityThrough(LocalPath);
    const std::int64_t localSize = GetLocalFileSize(LocalPath);
    const FileVerdict verdict = judge.JudgeFile(NamePart(LocalPath), localSize, BytesTotal);
    if (verdict == FileVerdict::Overwrite) {
        Chosen = Plan::Overwrite;
    } else if (verdict == FileVerdict::Append && (!BytesTotal || localSize < BytesTotal)) {
        Chosen = Plan::Append;
        Known.UsersStart = Known.Vouched = Known.MostVouched = localSize;
        Known.OfTotal = BytesTotal;
    }
    return Chosen != Plan::Undecided;
}

Attempt FileDownload::DownloadFile()
{
    if (!HoldsItsFile())
        return Reconsider();
    if (Known.NotItsStart)
        return Run.Fail("the server's file does not go on from the local one");
    if (Known.Whole)
        return Complete(); // only its placing is to be tried again
    ForgetBytesOfAnotherVersion();
    if (Known.Vouched > 0 && Known.Vouched == BytesTotal && SizeIsFresh)
        return Complete(); // only the server's last word went missing

    // A resume builds only on what is vouched for. Where it cannot, the file comes whole from byte 0: over the
    // program's own start of a new file, and beside the target where that holds an older file or the user's start,
    // since neither may be touched until the whole file is there. Where the target's folder takes no new file, the
    // file arrives in the program's own folder and is written over the target once it is whole.
    std::optional<std::int64_t> from = ProvenResumeOffset();
    if ((Chosen == Plan::Overwrite || (Chosen == Plan::Append && !from)) && !Replacement) {
        try {
            Into = Replacement.emplace(LocalPath, CacheFolderPath(), &Link.Removal).Path();
        } catch (const std::system_error& error) {
            Replacement.reset();
            return Run.Fail("cannot write " + LocalPath + ": " + error.code().message());
        }
        Known.Vouched = 0;
        from.reset();
    }
    return Receive(from);
}

// The server shows that it began at the offset only by sending again, as they are, bytes that are vouched for and
// that it would have sent otherwise had it begun anywhere else near: at byte 0, or a little before or after. Bytes
// that repeat cannot show that; the search goes back from the end of what is vouched for to bytes that do.
std::optional<std::int64_t> FileDownload::ProvenResumeOffset() const
{
    const std::int64_t have = Known.Vouched;
    const std::int64_t length = std::min(Known.Overlap, have - 1);
    if (length < 1 || Known.Server == Offsets::Refused || Known.Server == Offsets::Untrusted)
        return {};
    try {
        const std::string start = LocalFileBytes(Into, 0, length);
        for (std::int64_t offset = have - length; offset > 0 && have - offset <= FarthestReach; offset -= length) {
            if (const std::string bytes = LocalFileBytes(Into, offset, length);
                bytes != start && !RepeatsWithinHalf(bytes))
                return offset;
        }
    } catch (const std::system_error&) {
    }
    return {};
}

void FileDownload::ForgetBytesOfAnotherVersion()
{
    if (!Known.OfTotal || Known.OfTotal == BytesTotal)
        return;
    // The server's file has changed since they were written: they are no part of the new one.
    const std::int64_t keep = Replacement ? 0 : Known.UsersStart;
    if (Known.Vouched > keep) {
        try {
            TruncateLocalFile(Into, keep);
        } catch (const std::system_error&) {
        }
    }
    Known.Vouched = keep;
    Known.OfTotal = BytesTotal;
}

Attempt FileDownload::Receive(std::optional<std::int64_t> from)
{
    if (from || Chosen != Plan::Fetch || LocalFileExists(Into))
        Link.Logbook.AddLog((from ? "Append " : "Overwrite ") + RemoteName + ' ' + LocalPath);
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    const std::int64_t before = Known.Vouched;
    const std::int64_t held = from ? before - *from : 0;
    Link.Progress.Start(BytesTotal.value_or(0), from.value_or(0));
    // A part is held by its own lock from its creation until it takes the target's place.
    const auto lock = Replacement ? FtpCommands::LocalLock::HeldByOwner : FtpCommands::LocalLock::Take;
    const std::optional<FileClaim> claim = FileClaim{Replacement ? Replacement->Identity() : Known.AtTarget};
    const TransferResult result =
        from ? Link.Ftp.RestGet(RemoteName, Into, *from, lock, claim) : Link.Ftp.Get(RemoteName, Into, lock, claim);
    Link.Progress.Stop();
    // A new file is the download's own from its creation on, for as long as it is at the target.
    if (Chosen == Plan::Fetch && !Known.AtTarget && result.File == IdentityThrough(LocalPath))
        Known.AtTarget = result.File;
    if (!HoldsItsFile())
        return Reconsider();
    Weigh(from, held, result);
    if (!result.Succeeded)
        return Attempt::Failed;
    if (HasExpectedSize(from.has_value()))
        return Complete();

    // Whatever the resume has sent, it is nothing to build on.
    if (from) {
        try {
            TruncateLocalFile(Into, before);
        } catch (const std::system_error&) {
        }
        Known.Vouched = before;
        Known.Server = Offsets::Untrusted;
    }
    return Run.Fail("it arrived with the wrong size");
}

// What a transfer wrote came in order from byte 0, or after bytes that the server sent again as they are: all of it
// is the file's own. A resume that was sent other bytes wrote nothing.
void FileDownload::Weigh(std::optional<std::int64_t> from, std::int64_t held, const TransferResult& result)
{
    if (!result.Started) {
        if (from && Link.Ftp.IsOpen())
            Known.Server = Offsets::Refused;
        return;
    }
    if (from && result.Diverged) {
        Known.Server = Offsets::Untrusted;
        return;
    }
    if (from) {
        Known.Server = Offsets::Kept;
        if (!result.Succeeded && result.Bytes <= held)
            Known.Overlap = std::max(LeastOverlap, result.Bytes / 2);
    }
    Known.Vouched = std::max<std::int64_t>(LocalFileSize(Into), 0);
    Known.OfTotal = BytesTotal;
}

bool FileDownload::GotFurther()
{
    if (Known.Whole || Known.NotItsStart || Known.Vouched <= Known.MostVouched || Known.Vouched > BytesTotal)
        return false;
    Known.MostVouched = Known.Vouched;
    return true;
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
    // A file may grow while it is read. After a resume, too much means that the server did not begin at the offset.
    return size == BytesTotal || (size > BytesTotal && !resumed);
}

Attempt FileDownload::Complete()
{
    if (!HoldsItsFile())
        return Reconsider();
    if (!Replacement)
        return Attempt::Done;
    // The user asked to have the file completed, not replaced by one that does not begin with it.
    if (Chosen == Plan::Append && !FileBeginsWith(Into, LocalPath)) {
        Known.NotItsStart = true;
        Replacement.reset();
        Into = LocalPath;
        return Run.Fail("the server's file does not go on from the local one");
    }
    try {
        Replacement->TakePlace();
    } catch (const RecordFault& fault) {
        Known.Whole = true;
        return Run.Fail("cannot put it in place of " + LocalPath + ": " + fault.what());
    } catch (const std::system_error& error) {
        Known.Whole = true;
        return Run.Fail("cannot put it in place of " + LocalPath + ": " + error.code().message());
    }
    Known.Whole = false;
    Replacement.reset();
    Into = LocalPath;
    return Attempt::Done;
}

// The bytes that the download had at the target went with the file that held them. What is there now is judged as
// a file that was there from the start, and what the server has shown of its offsets still holds.
Attempt FileDownload::Reconsider()
{
    Link.Logbook.AddLog(IdentityThrough(LocalPath) ? "Another file is at " + LocalPath + " now"
                                                   : LocalPath + " is no longer there");
    Replacement.reset();
    Into = LocalPath;
    Chosen = Plan::Undecided;
    Known = {.MostVouched = Known.MostVouched, .Server = Known.Server, .Overlap = Known.Overlap};
    return Attempt::Repeat;
}
