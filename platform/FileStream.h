#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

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

/// A file that grows beside another, the target, and takes its place only once it is whole, so that until then (a
/// failure, a cancel or a kill of the program included) the target stays as it was. Its name is new and hidden, in the
/// target's own folder: it takes nothing of the user's, and the final rename is atomic.
class TFileBeside
{
public:
    /// A target that is a link is replaced where the link leads, as writing to it would have done.
    explicit TFileBeside(const std::string& target);
    /// Removes the file unless it has taken the target's place.
    ~TFileBeside();
    TFileBeside(const TFileBeside&) = delete;
    TFileBeside& operator=(const TFileBeside&) = delete;

    /// Creates the file, empty and with the target's permissions, on the first call. Throws std::system_error, also
    /// when the target is there and could not be written to, since the user has then kept it from being replaced.
    const std::string& Path();

    /// Gives the file the target's permissions, has it written to the disk and renames it to the target. A target
    /// that the rename would give another owner or take from its other names, or that its folder lets nobody else
    /// replace, has its content written over instead. Throws std::system_error.
    void TakePlace();

private:
    std::string Target;
    std::string Created;
};

/// -1 when there is no such file.
std::int64_t LocalFileSize(const std::string& path);

/// Up to `count` bytes from the offset on; fewer at the end of the file. Throws std::system_error.
std::string LocalFileBytes(const std::string& path, std::int64_t offset, std::size_t count);

/// Cuts the file off at the size. Throws std::system_error.
void TruncateLocalFile(const std::string& path, std::int64_t size);
