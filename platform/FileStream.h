#pragma once

#include "platform/Descriptor.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <sys/types.h>

/// An advisory lock: it keeps out only programs that lock files too.
enum class FileLock { None, Shared, Exclusive };

/// Reads or writes one file after another through the same large buffer, so small blocks are cheap.
/// Failures throw std::system_error.
class TFileStream
{
public:
    ~TFileStream();

    void OpenForReading(const std::string& path, std::int64_t offset, FileLock lock);

    /// Changes nothing before BeginWriting(): an existing file keeps its content, and one that had to be created is
    /// removed again by Close(). With an offset, the file must exist.
    void OpenForWriting(const std::string& path, std::int64_t offset, FileLock lock);
    /// Empties the file, unless it was opened at an offset.
    void BeginWriting();

    /// The number of bytes read; 0 at the end of the file.
    std::size_t Read(std::span<char> block);
    void Write(std::string_view bytes);

    /// Writes what is buffered, and tells why that or the closing failed. The file is closed either way.
    std::error_code Close();
    bool IsOpen() const { return File.IsOpen(); }

private:
    static constexpr std::size_t BufferSize = 256 * 1024;

    std::int64_t Attach(TDescriptor file, std::int64_t offset, FileLock lock);
    bool Flush();

    TDescriptor File;
    std::string ProvisionalPath; ///< Of a file that was created and not yet begun.
    bool HasOldContent = false;
    std::unique_ptr<char[]> Buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
    std::string_view Unread;
    std::size_t Unwritten = 0;
};

/// Removes files on a thread of its own, for callers to whom the time that the file system takes to give back a file's
/// blocks matters. A file that somebody holds a lock on is left. What is still pending when it goes is removed first.
class TFileRemover
{
public:
    TFileRemover();
    ~TFileRemover();
    TFileRemover(const TFileRemover&) = delete;
    TFileRemover& operator=(const TFileRemover&) = delete;

    void Remove(std::string path);
    /// Removes the file now if its removal is pending, so that a new file may take its name.
    void Settle(const std::string& path);
    /// Waits until everything that it was given is removed or found held.
    void Finish();

private:
    void Work(const std::stop_token& stop);

    std::mutex Lock;
    std::condition_variable_any Changed;
    std::deque<std::string> Pending;
    std::string Removing;
    std::jthread Worker;
};

/// A file that grows beside another, the target, and takes its place only once it is whole, so that until then (a
/// failure, a cancel or a kill of the program included) the target stays as it was. It is hidden in the target's own
/// folder, or in the fallback folder where that folder takes no new file, and named for the target; it takes nothing
/// of the user's. Its writer holds a lock on it, and a part that nobody holds is what a killed writer left: the next
/// writer of the same target removes it.
class TFileBeside
{
public:
    /// A target that is a link is replaced where the link leads, as writing to it would have done.
    /// The remover, where there is one, takes the older file away once the new one has taken its place.
    TFileBeside(const std::string& target, std::string fallbackFolder = {}, TFileRemover* remover = nullptr);
    /// Removes the file unless it has taken the target's place.
    ~TFileBeside();
    TFileBeside(const TFileBeside&) = delete;
    TFileBeside& operator=(const TFileBeside&) = delete;

    /// Creates the file, empty and with the target's permissions, on the first call. Throws std::system_error, also
    /// when the target is there and could not be written to, since the user has then kept it from being replaced.
    const std::string& Path();

    /// Gives the file the target's owner, permissions and extended attributes (its ACL among them) and puts it in the
    /// target's place: it exchanges names with the older file, which then goes to the remover, or is renamed where
    /// there is none or the file system cannot exchange. A target that this would cost its owner, its other names or
    /// its attributes, or that its folder lets nobody else replace, has its content written over instead, once the
    /// room for the new content has been taken, so that a full disk leaves it as it was. Throws std::system_error.
    void TakePlace();

private:
    /// Creates and locks the file of that name. False when the name is taken.
    bool Create(const std::string& path, mode_t mode);
    void Claim(const std::string& folder, mode_t mode);

    std::string Target;
    std::string Fallback;
    TFileRemover* Remover;
    std::string Created;
    TDescriptor File;
    /// In the fallback folder, from where it can only be written over the target.
    bool Away = false;
};

/// -1 when there is no such file.
std::int64_t LocalFileSize(const std::string& path);

/// Tells one state of a file's content from another: a change of the content changes the file's change time, which,
/// unlike its modification time, nobody can set back.
struct FileVersion {
    std::int64_t Size = -1; ///< -1 where there is no regular file: the size of anything else tells nothing.
    std::int64_t ChangedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};
FileVersion LocalFileVersion(const std::string& path);

/// Up to `count` bytes from the offset on; fewer at the end of the file. Throws std::system_error.
std::string LocalFileBytes(const std::string& path, std::int64_t offset, std::size_t count);

/// Cuts the file off at the size. Throws std::system_error.
void TruncateLocalFile(const std::string& path, std::int64_t size);
