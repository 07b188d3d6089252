#include "platform/FileRemover.h"

#include "platform/FileCalls.h"
#include "platform/FileCopy.h"

#include <sys/file.h>

#include <algorithm>
#include <system_error>

// A name is removed only while it holds the file that was meant, so that nothing that has taken the name since goes
// with it. Where a caller holds a descriptor of the file, its name goes at once and its blocks only when the
// descriptor is closed, on the thread.

TFileRemover::TFileRemover(std::string record)
    : Record(std::move(record)), Worker([this](const std::stop_token& stop) { Work(stop); })
{
    const OwnFileRecord::Files leftovers = Record.Entries();
    for (const auto& [path, files] : leftovers)
        RemoveLeftover(path, files);
    // A copy takes as long as the file is large: the window does not wait for it.
    const std::scoped_lock hold(Lock);
    for (const auto& [part, copy] : Record.Unfinished())
        Pending.push_back({part, {}, TDescriptor(), true});
    Changed.notify_all();
}

TFileRemover::~TFileRemover()
{
    Worker.request_stop();
    Worker.join();
}

void TFileRemover::Own(const std::string& path, const std::vector<FileIdentity>& files)
{
    const std::scoped_lock hold(Lock);
    Record.Add(path, files);
}

void TFileRemover::Forget(const std::string& path)
{
    const std::scoped_lock hold(Lock);
    Record.KeepOnly(path, std::nullopt);
}

void TFileRemover::Overwriting(const std::string& part, const TDescriptor& partFile, const std::string& target,
                               const TDescriptor& targetFile)
{
    const std::scoped_lock hold(Lock);
    const std::optional<FileIdentity> partIdentity = IdentityOf(partFile);
    const std::optional<FileIdentity> targetIdentity = IdentityOf(targetFile);
    const std::optional<FileState> targetState = StateOf(targetFile);
    if (!partIdentity || !targetIdentity || !targetState)
        return;
    std::vector<std::pair<std::string, FileIdentity>> superseded;
    for (const auto& [earlier, copy] : Record.Unfinished())
        if (earlier != part && copy.TargetFile == *targetIdentity &&
            std::ranges::find(Finishing, earlier, &std::pair<std::string, std::string>::first) == Finishing.end())
            superseded.emplace_back(earlier, copy.Part);
    for (const auto& [earlier, file] : superseded) {
        Record.EndCopy(earlier);
        if (Unlink(earlier, file))
            Record.Clear(earlier, file);
        const std::string& ended = earlier;
        std::erase_if(Left, [&](const LeftCopy& left) { return left.Part == ended; });
    }
    Record.BeginCopy(part, {*partIdentity, target, *targetIdentity, *targetState});
}

void TFileRemover::Wrote(const std::string& part, const TDescriptor& targetFile)
{
    const std::scoped_lock hold(Lock);
    if (const std::optional<FileState> state = StateOf(targetFile))
        Record.Wrote(part, *state);
}

void TFileRemover::Overwritten(const std::string& part)
{
    const std::scoped_lock hold(Lock);
    Record.EndCopy(part);
}

void TFileRemover::FinishCopy(const std::string& part, std::unique_lock<std::mutex>& hold)
{
    const auto entry = Record.Unfinished().find(part);
    if (entry == Record.Unfinished().end() ||
        std::ranges::find(Finishing, part, &std::pair<std::string, std::string>::first) != Finishing.end() ||
        std::ranges::find(Left, part, &LeftCopy::Part) != Left.end())
        return;
    const OwnFileRecord::Copy copy = entry->second;
    Finishing.emplace_back(part, copy.Target);
    hold.unlock();
    enum class Outcome { Done, Void, Changed, Later } outcome = Outcome::Later;
    const auto note = [&](const TDescriptor& written) {
        const std::optional<FileState> state = StateOf(written);
        hold.lock();
        const bool noted = state && Record.Wrote(part, *state);
        hold.unlock();
        return noted;
    };
    TDescriptor source = OpenFile(part, O_RDONLY | O_NOFOLLOW);
    if (!source || IdentityOf(source) != copy.Part) {
        // Nothing to finish it from, unless the part is there and could only not be opened now, or its folder is away.
        if (FolderIsThere(part, copy.Part.Device) && IdentityAt(part) != copy.Part)
            outcome = Outcome::Void;
    } else if (!IsFree(source)) {
        // Another instance of the program, or a writer of this one, is still at it.
    } else if (!FolderIsThere(copy.Target, copy.TargetFile.Device)) {
        // The drive or folder that holds the file is away for now.
    } else if (IdentityAt(copy.Target) != copy.TargetFile) {
        // The user has replaced or removed the file since: the part is no content of it.
        outcome = Outcome::Void;
    } else if (const TDescriptor target = OpenFile(copy.Target, O_WRONLY | O_NOFOLLOW);
               !target || IdentityOf(target) != copy.TargetFile) {
        // Tried again later.
    } else if (!copy.Left || StateOf(target) != copy.Left) {
        // Something has written into it since, a restored copy or an edit perhaps, or a kill came between a piece and
        // its note: what it holds now cannot be told from what the copy left.
        outcome = Outcome::Changed;
    } else if (!note(target)) {
        // Where the record cannot note what the copy does, a failure would leave the file to be taken for changed.
    } else {
        try {
            CopyOver(source, target, note);
            outcome = Outcome::Done;
        } catch (const std::system_error&) {
            // What the failure left, also of a reservation that it gave back, is this copy's own doing.
            note(target);
        }
    }
    hold.lock();
    std::erase(Finishing, std::pair(part, copy.Target));
    if (outcome == Outcome::Changed)
        Left.push_back({part, copy.Target});
    if (outcome == Outcome::Done || outcome == Outcome::Void) {
        Record.EndCopy(part);
        if (Unlink(part, copy.Part))
            Record.Clear(part, copy.Part);
        // Its blocks are given back on the thread, past the bound: the thread may be the caller.
        if (source)
            Pending.push_back({{}, {}, std::move(source), false});
    }
    Changed.notify_all();
}

void TFileRemover::Remove(const std::string& path, TDescriptor file)
{
    std::unique_lock hold(Lock);
    const std::optional<FileIdentity> identity = IdentityOf(file);
    const bool removed = identity && Unlink(path, *identity);
    Record.KeepOnly(path, removed ? std::nullopt : identity);
    Queue({{}, {}, std::move(file)}, hold);
}

void TFileRemover::RemoveLater(const std::string& path, const FileIdentity& file)
{
    std::unique_lock hold(Lock);
    Record.KeepOnly(path, file);
    Queue({path, file, TDescriptor()}, hold);
}

void TFileRemover::Queue(Removal removal, std::unique_lock<std::mutex>& hold)
{
    Changed.wait(hold, [this] { return Pending.size() < MostPending; });
    Pending.push_back(std::move(removal));
    Changed.notify_all();
}

void TFileRemover::RemoveLeftover(const std::string& path, const std::vector<FileIdentity>& files)
{
    // One that may not be read is known by its identity alone.
    TDescriptor file = OpenFile(path, O_RDONLY | O_NOFOLLOW);
    if (!file)
        file = TDescriptor(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<FileIdentity> identity = IdentityOf(file);
    if (identity && std::ranges::find(files, *identity) != files.end() && IsFree(file))
        Remove(path, std::move(file));
}

bool TFileRemover::IsFree(const TDescriptor& file) const
{
    // A file system without locks tells nothing either way; where no other instance of the program can be at work,
    // nothing else writes the program's files.
    return flock(file.Get(), LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && Record.IsSole());
}

void TFileRemover::Settle(const std::string& path)
{
    std::unique_lock hold(Lock);
    SettleExactly(path, hold);
    // A part beside a link's target is recorded under the path that the link leads to.
    if (const std::optional<std::string> linked = LinkTarget(path))
        SettleExactly(*linked, hold);
}

void TFileRemover::SettleExactly(const std::string& path, std::unique_lock<std::mutex>& hold)
{
    for (Removal& pending : Pending) {
        if (pending.Path != path || pending.Finishes)
            continue;
        if (Unlink(pending.Path, pending.Identity))
            Record.Clear(path, pending.Identity);
        pending.Path.clear();
    }
    Changed.wait(hold, [&] {
        return Removing != path && std::ranges::none_of(Finishing, [&](const auto& copy) {
                   return copy.first == path || copy.second == path;
               });
    });
    std::vector<std::string> parts;
    for (const auto& [part, copy] : Record.Unfinished())
        if (part == path || copy.Target == path)
            parts.push_back(part);
    for (const std::string& part : parts)
        FinishCopy(part, hold);
}

void TFileRemover::Finish()
{
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Pending.empty() && !Working && Finishing.empty(); });
    Record.Compact();
}

std::vector<TFileRemover::LeftCopy> TFileRemover::TakeLeftCopies()
{
    const std::scoped_lock hold(Lock);
    for (const LeftCopy& left : Left)
        Record.DropCopy(left.Part);
    return std::exchange(Left, {});
}

bool TFileRemover::Unlink(const std::string& path, const FileIdentity& file)
{
    return !path.empty() && IdentityAt(path) == file && unlink(path.c_str()) == 0;
}

void TFileRemover::Work(const std::stop_token& stop)
{
    std::unique_lock hold(Lock);
    for (;;) {
        Changed.wait(hold, stop, [this] { return !Pending.empty(); });
        if (Pending.empty())
            return; // asked to stop, with nothing left to do
        Removal removal = std::move(Pending.front());
        Pending.pop_front();
        Working = true;
        if (removal.Finishes) {
            FinishCopy(removal.Path, hold);
        } else {
            Removing = removal.Path;
            hold.unlock();
            const bool removed = Unlink(removal.Path, removal.Identity);
            removal.File.Reset();
            hold.lock();
            if (removed)
                Record.Clear(removal.Path, removal.Identity);
            Removing.clear();
        }
        Working = false;
        Changed.notify_all();
    }
}
