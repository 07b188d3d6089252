#include "platform/FileStream.h"

#include "platform/FileCalls.h"
#include "platform/OwnFileRecord.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <system_error>
#include <utility>

TFileStream::~TFileStream()
{
    Close();
}

void TFileStream::OpenForReading(const std::string& path, std::int64_t offset, FileLock lock)
{
    Close();
    Attach(OpenFile(path, O_RDONLY), offset, lock);
}

void TFileStream::OpenForWriting(const std::string& path, std::int64_t offset, FileLock lock,
                                 const std::optional<FileClaim>& claim)
{
    Close();
    if (offset > 0) {
        Attach(OpenFile(path, O_WRONLY), offset, lock);
    } else {
        TDescriptor created = OpenFile(path, O_WRONLY | O_CREAT | O_EXCL);
        const int error = errno;
        if (created) {
            ProvisionalPath = path;
            Attach(std::move(created), 0, lock);
        } else if (error == EEXIST) {
            HasOldContent = Attach(OpenFile(path, O_WRONLY), 0, lock) > 0;
        } else {
            FailWith(error); // the reason why the folder takes no new file, not that the file is not there
        }
    }
    // Judged by the descriptor, as the name may have been given to another file at any moment before.
    const bool created = !ProvisionalPath.empty();
    if (claim && (created ? claim->Only.has_value() : !claim->Only || Identity() != claim->Only)) {
        Close();
        FailWith(created ? ENOENT : EEXIST);
    }
}

// Returns the size of the file.
std::int64_t TFileStream::Attach(TDescriptor file, std::int64_t offset, FileLock lock)
{
    struct stat status = {};
    if (!file || fstat(file.Get(), &status) != 0)
        FailWith(errno);
    if (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode))
        FailWith(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    // A file system that has no locks is no reason to fail.
    if (lock != FileLock::None && S_ISREG(status.st_mode) &&
        flock(file.Get(), (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        FailWith(EBUSY);
    if (offset > 0 && lseek(file.Get(), offset, SEEK_SET) < 0)
        FailWith(errno);
    File = std::move(file);
    return status.st_size;
}

void TFileStream::BeginWriting()
{
    ProvisionalPath.clear();
    if (std::exchange(HasOldContent, false) && ftruncate(File.Get(), 0) != 0)
        FailWith(errno);
}

std::size_t TFileStream::Read(std::span<char> block)
{
    if (Unread.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(File.Get(), Buffer.get(), BufferSize));
        if (count < 0)
            FailWith(errno);
        Unread = {Buffer.get(), static_cast<std::size_t>(count)};
    }
    const std::size_t count = Unread.copy(block.data(), block.size());
    Unread.remove_prefix(count);
    return count;
}

void TFileStream::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t count = bytes.copy(Buffer.get() + Unwritten, BufferSize - Unwritten);
        bytes.remove_prefix(count);
        Unwritten += count;
        if (Unwritten == BufferSize && !Flush())
            FailWith(errno);
    }
}

bool TFileStream::Flush()
{
    return WriteAll(File, std::string_view(Buffer.get(), std::exchange(Unwritten, 0)));
}

std::error_code TFileStream::Close()
{
    // Only while the name still holds that file: another may have been put in its place since.
    if (const std::string created = std::exchange(ProvisionalPath, {}); !created.empty()) {
        if (const std::optional<FileIdentity> own = IdentityOf(File); own && IdentityAt(created) == own)
            unlink(created.c_str());
    }
    HasOldContent = false;
    Unread = {};
    if (!File)
        return {};
    std::error_code failure;
    if (!Flush())
        failure = std::error_code(errno, std::generic_category());
    flock(File.Get(), LOCK_UN); // a child process that is just starting may still share the descriptor
    if (close(File.Release()) != 0 && !failure)
        failure = std::error_code(errno, std::generic_category());
    return failure;
}

std::int64_t LocalFileSize(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

FileVersion LocalFileVersion(const std::string& path)
{
    constexpr std::int64_t nanoseconds = 1'000'000'000;
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {status.st_size, status.st_ctim.tv_sec * nanoseconds + status.st_ctim.tv_nsec};
}

std::string LocalFileBytes(const std::string& path, std::int64_t offset, std::size_t count)
{
    const TDescriptor file = OpenFile(path, O_RDONLY);
    if (!file)
        FailWith(errno);
    return ReadAt(file, offset, count);
}

void TruncateLocalFile(const std::string& path, std::int64_t size)
{
    // Judged by the descriptor, since another program may have written the file shorter at any moment before.
    const TDescriptor file = OpenFile(path, O_WRONLY);
    struct stat status = {};
    if (!file || fstat(file.Get(), &status) != 0)
        FailWith(errno);
    if (status.st_size > size && ftruncate(file.Get(), size) != 0)
        FailWith(errno);
}
