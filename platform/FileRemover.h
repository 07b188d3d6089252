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
///
/// A part whose content is written over its target in place stays, recorded as the source of that copy, until the copy
/// is done; what a kill or a write error leaves half written is finished from it, on the thread, when the program next
/// starts, or before its target or its name is next settled. That is done only where the target is still as the copy
/// left it: one that anything else has written into since, or that a kill stopped before the copy could note what it
/// had written, is left as it is, and so is the part, for the user to judge.
class TFileRemover
{
public:
    /// Keeps the record in that file, and takes away what earlier runs left there, but for what another instance of
    /// the program holds locked as it still writes it, and finishes on the thread the copies that they left halfway.
    /// Without a record, it knows only the files of its own lifetime.
    explicit TFileRemover(std::string record = {});
    ~TFileRemover();
    TFileRemover(const TFileRemover&) = delete;
    TFileRemover& operator=(const TFileRemover&) = delete;

    /// Notes the files as the program's own under the path, before a kill could leave one of them there.
    void Own(const std::string& path, const std::vector<FileIdentity>& files);
    /// Nothing of the program's is under the path any more.
    void Forget(const std::string& path);
    /// To be called before the first byte of the part is written over the target, which is open to be written. Until
    /// Overwritten, the part is the source of that copy, not a file to remove. What an earlier copy over the same file
    /// left unfinished would only write older content over this one: its part goes. Throws RecordFault where the
    /// record cannot take it.
    void Overwriting(const std::string& part, const TDescriptor& partFile, const std::string& target,
                     const TDescriptor& targetFile);
    /// To be called after each piece of that copy, before the next is written.
    void Wrote(const std::string& part, const TDescriptor& targetFile);
    /// The copy from the part is done: the part is the program's to remove again.
    void Overwritten(const std::string& part);
    /// Removes the path if it still holds the file, which is all of the program's under it.
    void Remove(const std::string& path, TDescriptor file);
    /// The same on the thread.
    void RemoveLater(const std::string& path, const FileIdentity& file);
    /// Removes the path now if its removal is pending, and finishes a copy over it or from it that was left halfway, so
    /// that what is there may be judged or a new file take it. Where the path is a link, the same for where it leads.
    /// A copy that fails again stays for a later try.
    void Settle(const std::string& path);
    /// Waits until everything that it was given is removed, and every copy that it was to finish is tried, and leaves
    /// the record short.
    void Finish();

    /// A stopped copy that was not finished, since its target has changed since.
    struct LeftCopy {
        std::string Part;
        std::string Target;
        bool operator==(const LeftCopy&) const = default;
    };
    /// The copies left so since the last call, to be told to the user. The record forgets them, and their parts stay.
    std::vector<LeftCopy> TakeLeftCopies();

private:
    /// Of a path, or of a file whose path has gone already, and whose blocks are given back with its descriptor.
    struct Removal {
        std::string Path;
        FileIdentity Identity;
        TDescriptor File;
        /// Of the part whose copy is to be finished instead.
        bool Finishes = false;
    };

    /// Bounds the descriptors held open for the thread.
    static constexpr std::size_t MostPending = 128;

    void RemoveLeftover(const std::string& path, const std::vector<FileIdentity>& files);
    void Queue(Removal removal, std::unique_lock<std::mutex>& hold);
    /// Settle for the path as it is, a link not followed.
    void SettleExactly(const std::string& path, std::unique_lock<std::mutex>& hold);
    /// Writes the part over its target where that is still the file that it was being written over, as the copy left
    /// it, then removes the part; where the target is another file, only removes the part. Leaves both, and the record,
    /// where the copy fails again; and both, for the user, where the target has been written into since.
    void FinishCopy(const std::string& part, std::unique_lock<std::mutex>& hold);
    /// Unlinks the path where it holds the file.
    static bool Unlink(const std::string& path, const FileIdentity& file);
    /// Whether no other writer holds the file: one that cannot be locked may be held where the record is shared.
    bool IsFree(const TDescriptor& file) const;
    void Work(const std::stop_token& stop);

    std::mutex Lock;
    OwnFileRecord Record;
    std::condition_variable_any Changed;
    std::deque<Removal> Pending;
    /// Of the removal on the thread.
    std::string Removing;
    bool Working = false;
    /// The parts whose copies are being finished, and their targets.
    std::vector<std::pair<std::string, std::string>> Finishing;
    std::vector<LeftCopy> Left;
    std::jthread Worker;
};
