#include "platform/FileRemover.h"

#include "platform/FileCalls.h"

#include <sys/file.h>

// A name is removed only while it holds the file that was meant, so that nothing that has taken the name since goes
// with it. The file's blocks are given back when its last descriptor is closed, on the thread.

TFileRemover::TFileRemover(std::string record)
    : Record(std::move(record)), Worker([this](const std::stop_token& stop) { Work(stop); })
{}

TFileRemover::~TFileRemover()
{
    Worker.request_stop();
    Worker.join();
}

void TFileRemover::Own(const std::string& path, const TDescriptor& file)
{
    if (const std::optional<FileIdentity> identity = IdentityOf(file)) {
        const std::scoped_lock hold(Lock);
        Record.Add(path, *identity);
    }
}

void TFileRemover::Forget(const std::string& path)
{
    const std::scoped_lock hold(Lock);
    Record.Clear(path);
}

void TFileRemover::Remove(const std::string& path, TDescriptor file)
{
    {
        const std::scoped_lock hold(Lock);
        Unlink(path, file);
    }
    GiveBack(std::move(file));
}

std::vector<std::string> TFileRemover::Leftovers(const std::string& prefix)
{
    const std::scoped_lock hold(Lock);
    return Record.LeftoverPaths(prefix);
}

void TFileRemover::RemoveLeftover(const std::string& path)
{
    // One that may not be read is known by its identity alone.
    TDescriptor file = OpenFile(path, O_RDONLY | O_NOFOLLOW);
    if (!file)
        file = TDescriptor(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    {
        const std::scoped_lock hold(Lock);
        const std::optional<FileIdentity> identity = IdentityOf(file);
        if (!identity || !Record.IsLeftover(path, *identity) ||
            (flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK))
            return;
        Unlink(path, file);
    }
    GiveBack(std::move(file));
}

void TFileRemover::Unlink(const std::string& path, const TDescriptor& file)
{
    const std::optional<FileIdentity> identity = IdentityOf(file);
    if (identity && identity == IdentityAt(path) && unlink(path.c_str()) == 0)
        Record.Clear(path);
}

void TFileRemover::GiveBack(TDescriptor file)
{
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Pending.size() < MostPending; });
    Pending.push_back(std::move(file));
    Changed.notify_all();
}

void TFileRemover::Finish()
{
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Pending.empty() && !Closing; });
    Record.Compact();
}

void TFileRemover::Work(const std::stop_token& stop)
{
    std::unique_lock hold(Lock);
    for (;;) {
        Changed.wait(hold, stop, [this] { return !Pending.empty(); });
        if (Pending.empty())
            return; // asked to stop, with nothing left to do
        TDescriptor file = std::move(Pending.front());
        Pending.pop_front();
        Closing = true;
        hold.unlock();
        file.Reset();
        hold.lock();
        Closing = false;
        Changed.notify_all();
    }
}
