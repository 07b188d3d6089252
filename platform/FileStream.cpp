#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>
#include <tuple>

namespace {

[[noreturn]] void Fail(int error)
{
    throw std::system_error(error, std::generic_category());
}

TDescriptor Open(const std::string& path, int flags, mode_t mode = DEFFILEMODE)
{
    if (path.find('\0') != std::string::npos)
        Fail(EINVAL);
    // Without O_NONBLOCK, a pipe would hold the program up until somebody opens its other end.
    return TDescriptor(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
}

/// Up to `count` bytes from the offset on; fewer at the end of the file.
std::string ReadAt(const TDescriptor& file, std::int64_t offset, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t piece = TEMP_FAILURE_RETRY(pread(file.Get(), bytes.data() + got, count - got, offset + got));
        if (piece < 0)
            Fail(errno);
        if (piece == 0)
            break;
        got += piece;
    }
    bytes.resize(got);
    return bytes;
}

/// Writes the whole of one file over another's content, which keeps the other's owner, links and access rights.
void CopyOver(const TDescriptor& from, const std::string& to)
{
    constexpr std::size_t PieceSize = 256 * 1024;
    const TDescriptor target = Open(to, O_WRONLY | O_TRUNC);
    if (!target)
        Fail(errno);
    for (std::int64_t offset = 0;;) {
        const std::string piece = ReadAt(from, offset, PieceSize);
        if (piece.empty())
            break;
        if (!WriteAll(target, piece))
            Fail(errno);
        offset += static_cast<std::int64_t>(piece.size());
    }
    if (fsync(target.Get()) != 0)
        Fail(errno);
}

// A name of at most so many bytes, cut where no UTF-8 character is split.
std::string Shortened(std::string name, std::size_t size)
{
    if (name.size() > size) {
        while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80)
            --size;
        name.resize(size);
    }
    return name;
}

std::string RandomTag()
{
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device()()};
    std::string tag(6, ' ');
    for (char& letter : tag)
        letter = letters[random() % letters.size()];
    return tag;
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
    return WriteAll(File, std::string_view(Buffer.get(), std::exchange(Unwritten, 0)));
}

std::error_code TFileStream::Close()
{
    if (!ProvisionalPath.empty())
        unlink(std::exchange(ProvisionalPath, {}).c_str());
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

TFileBeside::TFileBeside(const std::string& target) : Target(target)
{
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(target.c_str(), nullptr), &free);
    if (resolved)
        Target = resolved.get();
}

TFileBeside::~TFileBeside()
{
    if (!Created.empty())
        unlink(Created.c_str());
}

const std::string& TFileBeside::Path()
{
    if (!Created.empty())
        return Created;
    if (TDescriptor target = Open(Target, O_WRONLY); !target && errno != ENOENT)
        Fail(errno);
    // What will replace a private file is as private while it arrives.
    struct stat older = {};
    const mode_t mode = stat(Target.c_str(), &older) == 0 ? older.st_mode & ACCESSPERMS : DEFFILEMODE;
    const std::size_t slash = Target.rfind('/') + 1;
    const std::string_view suffix = ".part";
    // A dot in front, a dot and the tag behind.
    const std::string name = Shortened(Target.substr(slash), NAME_MAX - 8 - suffix.size());
    for (int tries = 0; tries < 100; ++tries) {
        std::string path = Target.substr(0, slash) + '.' + name + '.' + RandomTag() + std::string(suffix);
        if (Open(path, O_WRONLY | O_CREAT | O_EXCL, mode)) {
            Created = std::move(path);
            return Created;
        }
        if (errno != EEXIST)
            Fail(errno);
    }
    Fail(EEXIST);
}

void TFileBeside::TakePlace()
{
    const TDescriptor file = Created.empty() ? TDescriptor() : Open(Created, O_RDONLY | O_NOFOLLOW);
    if (!file)
        Fail(Created.empty() ? ENOENT : errno);
    struct stat older = {};
    const bool hasOlder = stat(Target.c_str(), &older) == 0 && S_ISREG(older.st_mode);
    // A file that the rename would give another owner, or take from its other names, has its content replaced instead.
    bool inPlace = false;
    if (hasOlder) {
        // The owner before the mode, since a new owner clears some of its bits.
        inPlace = fchown(file.Get(), older.st_uid, older.st_gid) != 0 || older.st_nlink > 1;
        fchmod(file.Get(), older.st_mode & ACCESSPERMS);
    }
    // Else a crash of the system could leave the target's name on a file whose blocks were never written.
    if (fsync(file.Get()) != 0)
        Fail(errno);
    if (inPlace || rename(Created.c_str(), Target.c_str()) != 0) {
        // Also where the folder lets nobody but a file's owner replace it.
        if (!hasOlder)
            Fail(errno);
        CopyOver(file, Target);
        unlink(Created.c_str());
    }
    Created.clear();
}

std::int64_t LocalFileSize(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

std::string LocalFileBytes(const std::string& path, std::int64_t offset, std::size_t count)
{
    const TDescriptor file = Open(path, O_RDONLY);
    if (!file)
        Fail(errno);
    return ReadAt(file, offset, count);
}

void TruncateLocalFile(const std::string& path, std::int64_t size)
{
    if (truncate(path.c_str(), size) != 0)
        Fail(errno);
}
