#pragma once

#include "platform/Descriptor.h"
#include "platform/OwnFileRecord.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

/// An advisory lock: it keeps out only programs that lock files too.
enum class FileLock { None, Shared, Exclusive };

/// The one file that a writer may open at its path, for a writer that must not take whatever has that name: that file,
/// or, with none, only a file that it creates there.
struct FileClaim {
    std::optional<FileIdentity> Only;
};

/// Reads or writes one file after another through the same large buffer, so small blocks are cheap.
/// Failures throw std::system_error.
class TFileStream
{
public:
    ~TFileStream();

    void OpenForReading(const std::string& path, std::int64_t offset, FileLock lock);

    /// Changes nothing before BeginWriting(): an existing file keeps its content, and one that had to be created is
    /// removed again by Close(), unless another file has taken its name. With an offset, the file must exist. A file
    /// that the claim does not allow is left as it is, and fails with EEXIST, or with ENOENT where the claimed one is
    /// gone.
    void OpenForWriting(const std::string& path, std::int64_t offset, FileLock lock,
                        const std::optional<FileClaim>& claim = {});
    /// Empties the file, unless it was opened at an offset.
    void BeginWriting();

    /// The number of bytes read; 0 at the end of the file.
    std::size_t Read(std::span<char> block);
    void Write(std::string_view bytes);

    /// Writes what is buffered, and tells why that or the closing failed. The file is closed either way.
    std::error_code Close();
    bool IsOpen() const { return File.IsOpen(); }
    std::optional<FileIdentity> Identity() const { return IdentityOf(File); }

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

/// Cuts the file off at the size; one that is no longer than that stays as it is. Throws std::system_error.
void TruncateLocalFile(const std::string& path, std::int64_t size);
