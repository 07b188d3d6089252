#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <system_error>

namespace {

[[noreturn]] void Fail(int error)
{
    throw std::system_error(error, std::generic_category());
}

TDescriptor Open(const std::string& path, int flags)
{
    if (path.find('\0') != std::string::npos)
        Fail(EINVAL);
    // Without O_NONBLOCK, a pipe would hold the program up until somebody opens its other end.
    return TDescriptor(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, DEFFILEMODE));
}

} // namespace

TFileStream::~TFileStream()
{
    Close();
}

void TFileStream::OpenForReading(const std::string& path, std::int64_t offset, FileLock lock)
{
    Close();
    Attach(Open(path, O_RDONLY), offset, lock);
}

void TFileStream::OpenForWriting(const std::string& path, std::int64_t offset, FileLock lock)
{
    Close();
    if (offset > 0) {
        Attach(Open(path, O_WRONLY), offset, lock);
    } else if (TDescriptor created = Open(path, O_WRONLY | O_CREAT | O_EXCL)) {
        ProvisionalPath = path;
        Attach(std::move(created), 0, lock);
    } else {
        HasOldContent = Attach(Open(path, O_WRONLY), 0, lock) > 0;
    }
}

// Returns the size of the file.
std::int64_t TFileStream::Attach(TDescriptor file, std::int64_t offset, FileLock lock)
{
    struct stat status = {};
    if (!file || fstat(file.Get(), &status) != 0)
        Fail(errno);
    if (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode))
        Fail(EINVAL);
    // A file system that has no locks is no reason to fail.
    if (lock != FileLock::None && S_ISREG(status.st_mode) &&
        flock(file.Get(), (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        Fail(EBUSY);
    if (offset > 0 && lseek(file.Get(), offset, SEEK_SET) < 0)
        Fail(errno);
    File = std::move(file);
    return status.st_size;
}

void TFileStream::BeginWriting()
{
    ProvisionalPath.clear();
    if (std::exchange(HasOldContent, false) && ftruncate(File.Get(), 0) != 0)
        Fail(errno);
}

std::size_t TFileStream::Read(std::span<char> block)
{
    if (Unread.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(File.Get(), Buffer.get(), BufferSize));
        if (count < 0)
            Fail(errno);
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
            Fail(errno);
    }
}

bool TFileStream::Flush()
{
    std::string_view rest(Buffer.get(), std::exchange(Unwritten, 0));
    while (!rest.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(File.Get(), rest.data(), rest.size()));
        if (count <= 0)
            return false;
        rest.remove_prefix(count);
    }
    return true;
}

bool TFileStream::Close()
{
    if (!ProvisionalPath.empty())
        unlink(std::exchange(ProvisionalPath, {}).c_str());
    HasOldContent = false;
    Unread = {};
    if (!File)
        return true;
    const bool flushed = Flush();
    flock(File.Get(), LOCK_UN); // a child process that is just starting may still share the descriptor
    return close(File.Release()) == 0 && flushed;
}

std::int64_t LocalFileSize(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}
