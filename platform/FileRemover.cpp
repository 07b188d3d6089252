#include "platform/FileRemover.h"

#include "platform/FileCalls.h"

#include <sys/file.h>

#include <algorithm>

// A name is removed only while it holds the file that was meant, so that nothing that has taken the name since goes
// with it. Where a caller holds a descriptor of the file, its name goes at once and its blocks only when the
// descriptor is closed, on the thread.

TFileRemover::TFileRemover(std::string record)
    : Record(std::move(record)), Worker([this](const std::stop_token& stop) { Work(stop); })
{
    const OwnFileRecord::Files leftovers = Record.Entries();
    for (const auto& [path, files] : leftovers)
        RemoveLeftover(path, files);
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
    if (identity && std::ranges::find(files, *identity) != files.end() &&
        (flock(file.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK))
        Remove(path, std::move(file));
}

void TFileRemover::Settle(const std::string& path)
{
    std::unique_lock hold(Lock);
    for (Removal& pending : Pending) {
        if (pending.Path != path)
            continue;
        if (Unlink(pending.Path, pending.Identity))
            Record.Clear(path, pending.Identity);
        pending.Path.clear();
    }
    Changed.wait(hold, [&] { return Removing != path; });
}

void TFileRemover::Finish()
{
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Pending.empty() && !Working; });
    Record.Compact();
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
        Removing = removal.Path;
        Working = true;
        hold.unlock();
        const bool removed = Unlink(removal.Path, removal.Identity);
        removal.File.Reset();
        hold.lock();
        if (removed)
            Record.Clear(removal.Path, removal.Identity);
        Removing.clear();
        Working = false;
        Changed.notify_all();
    }
}
