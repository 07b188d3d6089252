#include "platform/FileRemover.h"

#include "platform/FileCalls.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>

TFileRemover::TFileRemover() : Worker([this](const std::stop_token& stop) { Work(stop); }) {}

TFileRemover::~TFileRemover()
{
    Worker.request_stop();
    Worker.join();
}

void TFileRemover::Remove(std::string path)
{
    const std::scoped_lock hold(Lock);
    Pending.push_back(std::move(path));
    Changed.notify_all();
}

void TFileRemover::Settle(const std::string& path)
{
    std::unique_lock hold(Lock);
    if (const auto pending = std::ranges::find(Pending, path); pending != Pending.end()) {
        Pending.erase(pending);
        RemoveIfAbandoned(path);
    }
    Changed.wait(hold, [&] { return Removing != path; });
}

void TFileRemover::Finish()
{
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Pending.empty() && Removing.empty(); });
}

void TFileRemover::Work(const std::stop_token& stop)
{
    std::unique_lock hold(Lock);
    for (;;) {
        Changed.wait(hold, stop, [this] { return !Pending.empty(); });
        if (Pending.empty())
            return; // asked to stop, with nothing left to do
        Removing = std::move(Pending.front());
        Pending.pop_front();
        hold.unlock();
        // Another program that writes the same target may have taken the name meanwhile; its file is held.
        RemoveIfAbandoned(Removing);
        hold.lock();
        Removing.clear();
        Changed.notify_all();
    }
}
