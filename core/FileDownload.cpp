#include "core/FileDownload.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Waiting.h"
#include "platform/Bytes.h"
#include "platform/OwnFileRecord.h"
#include "platform/Shell.h"

namespace {

/// The least that a resume has sent again, and how far back from the end of what is vouched for it may begin.
constexpr std::int64_t LeastOverlap = 64;
constexpr std::int64_t FarthestReach = 1 << 20;

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

FileDownload::Part::Part(const std::string& target, TFileRemover& remover)
    : File(target, CacheFolderPath(), &remover), Path(File.Path())
{}

FileDownload::FileDownload(Session& session, Batch& batch, std::string remoteName, std::string localPath,
                           std::optional<std::int64_t> listedSize)
    : Link(session), Run(batch), RemoteName(std::move(remoteName)), LocalPath(std::move(localPath))
{
    if (listedSize)
        Known.Total = RemoteSize{*listedSize};
}

std::optional<std::int64_t> FileDownload::TotalBytes() const
{
    return Known.Total ? std::optional(Known.Total->Bytes) : std::nullopt;
}

std::optional<FileIdentity> FileDownload::AtTarget() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return std::optional<FileIdentity>(); },
                          [](const Fetch& plan) { return plan.Created; },
                          [](const Overwrite& plan) { return std::optional(plan.Older); },
                          [](const Append& plan) { return std::optional(plan.UsersFile); },
                          [](const NotItsStart& plan) { return std::optional(plan.UsersFile); },
                      },
                      Known.Chosen);
}

std::optional<FileDownload::Part>* FileDownload::PartSlot()
{
    if (auto* plan = std::get_if<Overwrite>(&Known.Chosen))
        return &plan->Beside;
    if (auto* plan = std::get_if<Append>(&Known.Chosen))
        return &plan->Beside;
    return nullptr;
}

const std::optional<FileDownload::Part>* FileDownload::PartSlot() const
{
    if (const auto* plan = std::get_if<Overwrite>(&Known.Chosen))
        return &plan->Beside;
    if (const auto* plan = std::get_if<Append>(&Known.Chosen))
        return &plan->Beside;
    return nullptr;
}

bool FileDownload::Measure()
{
    Link.Logbook.AddLog("Download " + RemoteName);
    if (const auto size = Link.Ftp.Size(RemoteName))
        Known.Total = RemoteSize{*size, true};
    else if (Known.Total)
        Known.Total->Fresh = false;
    return Link.Ftp.IsOpen();
}

bool FileDownload::Decide(ExistsJudge& judge)
{
    if (!std::holds_alternative<std::monostate>(Known.Chosen))
        return true;
    Link.Removal.Settle(LocalPath); // an older file that a replacement has just put under this name is not judged
    // The file that the user is asked about, and not one that takes its name later.
    const std::optional<FileIdentity> there = LocalFileExists(LocalPath) ? IdentityThrough(LocalPath) : std::nullopt;
    if (!there) {
        Known.Chosen.emplace<Fetch>();
        return true;
    }
    const std::int64_t localSize = GetLocalFileSize(LocalPath);
    const std::optional<std::int64_t> total = TotalBytes();
    const FileVerdict verdict = judge.JudgeFile(NamePart(LocalPath), localSize, total);
    if (verdict == FileVerdict::Overwrite) {
        Known.Chosen.emplace<Overwrite>(*there);
    } else if (verdict == FileVerdict::Append && (!total || localSize < *total)) {
        Known.Chosen.emplace<Append>(*there, localSize);
        Known.Vouched = Known.MostVouched = localSize;
        Known.OfTotal = total;
    }
    return !std::holds_alternative<std::monostate>(Known.Chosen);
}

Attempt FileDownload::DownloadFile()
{
    if (!HoldsItsFile())
        return Reconsider();
    if (std::holds_alternative<NotItsStart>(Known.Chosen))
        return Run.Fail("the server's file does not go on from the local one");
    KeepToWhatIsThere();
    if (Known.CutOwed) {
        if (const Attempt cut = CutTo(Known.Vouched); cut != Attempt::Done)
            return cut;
    }
    if (const Part* part = Beside(); part && part->Whole)
        return Complete();
    if (const Attempt forgot = ForgetBytesOfAnotherVersion(); forgot != Attempt::Done)
        return forgot;
    if (Known.Vouched > 0 && Known.Total && Known.Total->Fresh && Known.Vouched == Known.Total->Bytes)
        return Complete(); // only the server's last word went missing

    // A resume builds only on what is vouched for. Where it cannot, the file comes whole from byte 0: over the
    // program's own start of a new file, and beside the target where that holds an older file or the user's start,
    // since neither may be touched until the whole file is there. Where the target's folder takes no new file, the
    // file arrives in the program's own folder and is written over the target once it is whole.
    std::optional<std::int64_t> from = ProvenResumeOffset();
    std::optional<Part>* slot = PartSlot();
    if (slot && !*slot && (std::holds_alternative<Overwrite>(Known.Chosen) || !from)) {
        try {
            slot->emplace(LocalPath, Link.Removal);
        } catch (const std::system_error& error) {
            return Run.Fail("cannot write " + LocalPath + ": " + error.code().message());
        }
        Known.Vouched = 0;
        from.reset();
    }
    return Receive(from);
}

// Another program may have written the file shorter in place since, as a copy onto it does. What it no longer holds
// is nothing to build on, and what is left of the user's start is all of it that a cut keeps.
void FileDownload::KeepToWhatIsThere()
{
    const std::int64_t size = LocalFileSize(Into());
    if (size < 0 || size >= Known.Vouched)
        return;
    Known.Vouched = size;
    if (auto* append = std::get_if<Append>(&Known.Chosen); append && !append->Beside)
        append->UsersStart = std::min(append->UsersStart, size);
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
        const std::string start = LocalFileBytes(Into(), 0, length);
        for (std::int64_t offset = have - length; offset > 0 && have - offset <= FarthestReach; offset -= length) {
            if (const std::string bytes = LocalFileBytes(Into(), offset, length);
                bytes != start && !RepeatsWithinHalf(bytes))
                return offset;
        }
    } catch (const std::system_error&) {
    }
    return {};
}

Attempt FileDownload::ForgetBytesOfAnotherVersion()
{
    if (!Known.OfTotal || Known.OfTotal == TotalBytes())
        return Attempt::Done;
    // The server's file has changed since they were written: they are no part of the new one.
    const auto* append = std::get_if<Append>(&Known.Chosen);
    const std::int64_t keep = append && !append->Beside ? append->UsersStart : 0;
    Known.OfTotal = TotalBytes();
    return Known.Vouched > keep ? CutTo(keep) : Attempt::Done;
}

// Where the cut fails, the file holds bytes that nothing vouches for, and the next try begins by cutting them off.
Attempt FileDownload::CutTo(std::int64_t size)
{
    Known.Vouched = size;
    try {
        TruncateLocalFile(Into(), size);
    } catch (const std::system_error& error) {
        Known.CutOwed = true;
        return Run.Fail("cannot cut " + Into() + " to " + std::to_string(size) + " bytes: " + error.code().message());
    }
    Known.CutOwed = false;
    return Attempt::Done;
}

Attempt FileDownload::Receive(std::optional<std::int64_t> from)
{
    LogStep(from.has_value());
    if (!Link.Ftp.SendType(true))
        return Attempt::Failed;

    const std::int64_t before = Known.Vouched;
    const std::int64_t held = from ? before - *from : 0;
    Link.Progress.Start(TotalBytes().value_or(0), from.value_or(0));
    // A part is held by its own lock from its creation until it takes the target's place.
    const Part* part = Beside();
    const auto lock = part ? FtpCommands::LocalLock::HeldByOwner : FtpCommands::LocalLock::Take;
    const std::optional<FileClaim> claim = FileClaim{part ? part->File.Identity() : AtTarget()};
    const TransferResult result =
        from ? Link.Ftp.RestGet(RemoteName, Into(), *from, lock, claim) : Link.Ftp.Get(RemoteName, Into(), lock, claim);
    Link.Progress.Stop();
    // A new file is the download's own from its creation on, for as long as it is at the target.
    if (auto* fetch = std::get_if<Fetch>(&Known.Chosen);
        fetch && !fetch->Created && result.File == IdentityThrough(LocalPath))
        fetch->Created = result.File;
    if (!HoldsItsFile())
        return Reconsider();
    Weigh(from, held, result);
    if (!result.Succeeded)
        return Attempt::Failed;
    if (HasExpectedSize(from.has_value()))
        return Complete();

    // Whatever the resume has sent, it is nothing to build on.
    if (from) {
        Known.Server = Offsets::Untrusted;
        if (!HoldsItsFile()) // the size may have been looked up in a listing
            return Reconsider();
        if (const Attempt cut = CutTo(before); cut != Attempt::Done)
            return cut;
    }
    return Run.Fail("it arrived with the wrong size");
}

// The replace rule writes over the user's file and the append rule adds to it, whichever way the bytes arrive.
void FileDownload::LogStep(bool resumes)
{
    const char* step = nullptr;
    if (std::holds_alternative<Overwrite>(Known.Chosen))
        step = "Overwrite ";
    else if (std::holds_alternative<Append>(Known.Chosen) || resumes)
        step = "Append ";
    else if (LocalFileExists(LocalPath))
        step = "Overwrite "; // the download's own start of a new file, from byte 0
    if (step)
        Link.Logbook.AddLog(step + RemoteName + ' ' + LocalPath);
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
    Known.Vouched = std::max<std::int64_t>(LocalFileSize(Into()), 0);
    Known.OfTotal = TotalBytes();
}

bool FileDownload::GotFurther()
{
    const Part* part = Beside();
    const std::optional<std::int64_t> total = TotalBytes();
    if ((part && part->Whole) || std::holds_alternative<NotItsStart>(Known.Chosen) ||
        Known.Vouched <= Known.MostVouched || (total && Known.Vouched > *total))
        return false;
    Known.MostVouched = Known.Vouched;
    return true;
}

/// A data connection that breaks cleanly looks like the end of the file, and some servers call that a success.
bool FileDownload::HasExpectedSize(bool resumed)
{
    const std::int64_t size = GetLocalFileSize(Into());
    if (!Known.Total || size == Known.Total->Bytes)
        return true;
    if (!Known.Total->Fresh && Link.Folder.RefreshRemoteList()) {
        const RemoteEntries& rows = Link.Folder.List.Rows();
        if (const auto row = std::ranges::find(rows, RemoteName, &RemoteEntry::Name); row != rows.end()) {
            const std::optional<std::int64_t> listed = row->Size();
            Known.Total = listed ? std::optional(RemoteSize{*listed}) : std::nullopt;
        }
    }
    // A file may grow while it is read. After a resume, too much means that the server did not begin at the offset.
    // Where the listing names no size any more, nothing tells a resume's end from more than the file.
    const std::optional<std::int64_t> total = TotalBytes();
    return total ? size == *total || (size > *total && !resumed) : !resumed;
}

Attempt FileDownload::Complete()
{
    if (!HoldsItsFile())
        return Reconsider();
    Part* part = Beside();
    if (!part)
        return Attempt::Done;
    part->Whole = true;
    // The user asked to have the file completed, not replaced by one that does not begin with it.
    if (const auto* append = std::get_if<Append>(&Known.Chosen)) {
        const std::optional<bool> begins = BeginsWithUsersFile(part->Path);
        if (!HoldsItsFile())
            return Reconsider();
        if (!begins)
            return Attempt::Failed;
        if (!*begins) {
            const FileIdentity users = append->UsersFile;
            Known.Chosen.emplace<NotItsStart>(users);
            return Run.Fail("the server's file does not go on from the local one");
        }
    }
    try {
        part->File.TakePlace();
    } catch (const RecordFault& fault) {
        return Run.Fail("cannot put it in place of " + LocalPath + ": " + fault.what());
    } catch (const std::system_error& error) {
        return Run.Fail("cannot put it in place of " + LocalPath + ": " + error.code().message());
    }
    PartSlot()->reset();
    return Attempt::Done;
}

// A file of gigabytes takes seconds to read, which the window does not wait for. A cancel meanwhile leaves the user's
// file as it is, and what the user does to it makes the comparison void.
std::optional<bool> FileDownload::BeginsWithUsersFile(const std::string& part)
{
    const FileVersion before = LocalFileVersion(LocalPath);
    const std::optional<bool> begins = AwaitOnThread(
        [part, users = LocalPath](const std::stop_token& stop) { return FileBeginsWith(part, users, stop); },
        [this] { return Run.Stopped(); });
    if (!begins || Run.Stopped())
        return std::nullopt;
    if (LocalFileVersion(LocalPath) != before) {
        Run.Fail(LocalPath + " changed while it was compared with the server's file");
        return std::nullopt;
    }
    return begins;
}

// The bytes that the download had at the target went with the file that held them. What is there now is judged as
// a file that was there from the start, and what the server has shown of its offsets still holds.
Attempt FileDownload::Reconsider()
{
    Link.Logbook.AddLog(IdentityThrough(LocalPath) ? "Another file is at " + LocalPath + " now"
                                                   : LocalPath + " is no longer there");
    Known.Chosen.emplace<std::monostate>();
    Known.Vouched = 0;
    Known.CutOwed = false;
    Known.OfTotal.reset();
    return Attempt::Repeat;
}
