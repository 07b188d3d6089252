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
/// file of such a name stays, and a file that a kill of the program left is taken away by the next run. The work that
/// takes a file system long is done on a thread of its own: the giving back of a file's blocks, and where a caller
/// asks for that, the removal of its name. What is still pending when the remover goes is done first.
class TFileRemover
{
public:
    /// Keeps the record in that file, and takes away what earlier runs left there, but for what another instance of
    /// the program holds locked as it still writes it. Without a record, it knows only the files of its own lifetime.
    explicit TFileRemover(std::string record = {});
    ~TFileRemover();
    TFileRemover(const TFileRemover&) = delete;
    TFileRemover& operator=(const TFileRemover&) = delete;

    /// Notes the files as the program's own under the path, before a kill could leave one of them there.
    void Own(const std::string& path, const std::vector<FileIdentity>& files);
    /// Nothing of the program's is under the path any more.
    void Forget(const std::string& path);
    /// Removes the path if it still holds the file, which is all of the program's under it.
    void Remove(const std::string& path, TDescriptor file);
    /// The same on the thread.
    void RemoveLater(const std::string& path, const FileIdentity& file);
    /// Removes the path now if its removal is pending, so that what is there may be judged or a new file take it.
    void Settle(const std::string& path);
    /// Waits until everything that it was given is removed, and leaves the record short.
    void Finish();

private:
    /// Of a path, or of a file whose path has gone already, and whose blocks are given back with its descriptor.
    struct Removal {
        std::string Path;
        FileIdentity Identity;
        TDescriptor File;
    };

    /// Bounds the descriptors held open for the thread.
    static constexpr std::size_t MostPending = 128;

    void RemoveLeftover(const std::string& path, const std::vector<FileIdentity>& files);
    void Queue(Removal removal, std::unique_lock<std::mutex>& hold);
    /// Unlinks the path where it holds the file.
    static bool Unlink(const std::string& path, const FileIdentity& file);
    void Work(const std::stop_token& stop);

    std::mutex Lock;
    OwnFileRecord Record;
    std::condition_variable_any Changed;
    std::deque<Removal> Pending;
    /// Of the removal on the thread.
    std::string Removing;
    bool Working = false;
    std::jthread Worker;
};
