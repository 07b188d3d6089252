#pragma once

#include "platform/Descriptor.h"
#include "platform/OwnFileRecord.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Takes away the program's own files under names that a user's file may have too: the parts that grow beside the
/// files that they replace, and the older files that they have replaced. It knows them by a record, so that a user's
/// file of such a name stays, and a file that a kill of the program left is taken away by a later run. A name is
/// removed at once; the blocks are given back on a thread of its own, for callers to whom the time that a file system
/// takes for that matters. What is still pending when it goes is given back first.
class TFileRemover
{
public:
    /// Keeps the record in that file, and takes up what earlier runs left in it. Without one, it knows only the files
    /// of its own lifetime.
    explicit TFileRemover(std::string record = {});
    ~TFileRemover();
    TFileRemover(const TFileRemover&) = delete;
    TFileRemover& operator=(const TFileRemover&) = delete;

    /// Notes the file as the program's own under the path, before a kill could leave it there.
    void Own(const std::string& path, const TDescriptor& file);
    /// Nothing of the program's is under the path any more.
    void Forget(const std::string& path);
    /// Removes the path if it still holds the file, which is then forgotten.
    void Remove(const std::string& path, TDescriptor file);

    /// The paths that begin so under which earlier runs left files.
    std::vector<std::string> Leftovers(const std::string& prefix);
    /// Removes what an earlier run left under the path, unless it is held by the lock of another instance of the
    /// program that is still writing it.
    void RemoveLeftover(const std::string& path);

    /// Waits until the blocks of everything that it has removed are given back, and leaves the record short.
    void Finish();

private:
    /// Bounds the descriptors held open for the thread.
    static constexpr std::size_t MostPending = 128;

    /// Where the path holds the file, and while the lock is held.
    void Unlink(const std::string& path, const TDescriptor& file);
    void GiveBack(TDescriptor file);
    void Work(const std::stop_token& stop);

    std::mutex Lock;
    OwnFileRecord Record;
    std::condition_variable_any Changed;
    std::deque<TDescriptor> Pending;
    bool Closing = false;
    std::jthread Worker;
};
