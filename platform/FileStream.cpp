#include "platform/FileStream.h"

#include "platform/Shell.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>
#include <tuple>
#include <vector>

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

/// Takes the blocks for a content of that size before any of the older content is touched. Where the file system
/// cannot reserve blocks, its free room is counted instead.
void Reserve(const TDescriptor& file, const struct stat& older, off_t size)
{
    if (size <= 0 || fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return;
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
        // Gives back what a reservation that failed halfway took beyond the end, and the times that this touched.
        if (ftruncate(file.Get(), older.st_size) == 0) {
            const timespec times[2] = {older.st_atim, older.st_mtim};
            futimens(file.Get(), times);
        }
        Fail(error);
    }
    struct statvfs disk = {};
    const auto allocated = static_cast<std::int64_t>(older.st_blocks) * 512;
    if (fstatvfs(file.Get(), &disk) == 0 &&
        static_cast<std::int64_t>(disk.f_bavail * disk.f_frsize) + allocated < static_cast<std::int64_t>(size))
        Fail(ENOSPC);
}

/// Writes the whole of one file over another's content, which keeps the other's owner, links and attributes.
void CopyOver(const TDescriptor& from, const std::string& to)
{
    constexpr std::size_t PieceSize = 256 * 1024;
    const TDescriptor target = Open(to, O_WRONLY);
    struct stat source = {};
    struct stat older = {};
    if (!target || fstat(from.Get(), &source) != 0 || fstat(target.Get(), &older) != 0)
        Fail(errno);
    Reserve(target, older, source.st_size);
    for (std::int64_t offset = 0;;) {
        const std::string piece = ReadAt(from, offset, PieceSize);
        if (piece.empty())
            break;
        if (!WriteAll(target, piece))
            Fail(errno);
        offset += static_cast<std::int64_t>(piece.size());
    }
    if (ftruncate(target.Get(), source.st_size) != 0 || fsync(target.Get()) != 0)
        Fail(errno);
}

/// What a call that fills a buffer gives, asked first for its size, then again while the value grows meanwhile.
/// Empty where the file system has no extended attributes.
template <class Call>
std::string SizedValue(Call call)
{
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0 && errno == ENOTSUP)
            return {};
        if (size < 0)
            Fail(errno);
        if (size == 0)
            return {};
        std::string value(size, '\0');
        if (const ssize_t got = call(value.data(), value.size()); got >= 0) {
            value.resize(got);
            return value;
        }
        if (errno != ERANGE)
            Fail(errno);
    }
}

/// The names of the file's extended attributes.
std::vector<std::string> AttributeNames(const std::string& names)
{
    std::vector<std::string> split;
    for (std::size_t begin = 0; begin < names.size();) {
        const std::size_t end = std::min(names.find('\0', begin), names.size());
        split.push_back(names.substr(begin, end - begin));
        begin = end + 1;
    }
    return split;
}

/// Gives the file exactly the extended attributes of the one at the path, its access control list among them. False
/// where that cannot be done.
bool CopyAttributes(const std::string& from, const TDescriptor& to)
{
    try {
        const std::vector<std::string> wanted = AttributeNames(
            SizedValue([&](char* names, std::size_t size) { return listxattr(from.c_str(), names, size); }));
        const std::vector<std::string> present = AttributeNames(
            SizedValue([&](char* names, std::size_t size) { return flistxattr(to.Get(), names, size); }));
        // What the file took from its folder when it was created, an inherited access list above all, goes.
        for (const std::string& name : present)
            if (std::ranges::find(wanted, name) == wanted.end() && fremovexattr(to.Get(), name.c_str()) != 0)
                return false;
        for (const std::string& name : wanted) {
            const std::string value = SizedValue(
                [&](char* bytes, std::size_t size) { return getxattr(from.c_str(), name.c_str(), bytes, size); });
            // A value that is there already is not set again: a security label may be readable and yet not settable.
            if (std::ranges::find(present, name) != present.end() && SizedValue([&](char* bytes, std::size_t size) {
                                                                         return fgetxattr(to.Get(), name.c_str(), bytes,
                                                                                          size);
                                                                     }) == value)
                continue;
            if (fsetxattr(to.Get(), name.c_str(), value.data(), value.size(), 0) != 0)
                return false;
        }
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool Exchange(const std::string& one, const std::string& other)
{
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

/// Removes a part file that nobody holds any more, as its writer was killed.
bool RemoveIfAbandoned(const std::string& path)
{
    const TDescriptor file = Open(path, O_RDONLY | O_NOFOLLOW);
    struct stat status = {};
    return file && fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
           flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0;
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
        Fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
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

// A part is named for its target: ".NAME.tessaro.part", or, while another writer holds that name,
// ".NAME.tessaro-TAG.part".
constexpr std::string_view PartMark = ".tessaro";
constexpr std::string_view PartSuffix = ".part";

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

TFileBeside::TFileBeside(const std::string& target, std::string fallbackFolder, TFileRemover* remover)
    : Target(target), Fallback(std::move(fallbackFolder)), Remover(remover)
{
    // Only the target itself can lead elsewhere: a link among its folders leads to the same folder for the part too.
    struct stat status = {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return;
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
    // What will replace a private file is as private while it arrives.
    struct stat older = {};
    const bool hasOlder = stat(Target.c_str(), &older) == 0;
    if (!hasOlder && errno != ENOENT)
        Fail(errno);
    // Also when it is immutable, or its file system read-only.
    if (hasOlder && faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail(errno);
    if (hasOlder && !S_ISREG(older.st_mode))
        Fail(S_ISDIR(older.st_mode) ? EISDIR : EINVAL);
    const mode_t mode = hasOlder ? older.st_mode & ACCESSPERMS : DEFFILEMODE;
    try {
        Claim(Target.substr(0, Target.rfind('/') + 1), mode);
    } catch (const std::system_error& refusal) {
        const std::error_code code = refusal.code();
        if (Fallback.empty() || (code != std::errc::permission_denied && code != std::errc::operation_not_permitted &&
                                 code != std::errc::read_only_file_system))
            throw;
        try {
            CreatePrivateFolders(Fallback);
            Claim(Fallback, mode);
        } catch (const std::exception&) {
            throw refusal; // the reason that matters to the user is the target's folder
        }
        Away = true;
    }
    return Created;
}

void TFileBeside::Claim(const std::string& folder, mode_t mode)
{
    const std::string name = Target.substr(Target.rfind('/') + 1);
    // A dot in front; the mark, a dash, the tag and the suffix behind.
    const std::string stem =
        folder + '.' + Shortened(name, NAME_MAX - 1 - PartMark.size() - 7 - PartSuffix.size()) + std::string(PartMark);
    const std::string own = stem + std::string(PartSuffix);
    if (Remover)
        Remover->Settle(own);
    if (Create(own, mode) || (RemoveIfAbandoned(own) && Create(own, mode)))
        return;
    for (int tries = 0; tries < 100; ++tries)
        if (Create(stem + '-' + RandomTag() + std::string(PartSuffix), mode))
            return;
    Fail(EEXIST);
}

// Between its creation and the lock, another writer may have taken it for a killed writer's part and removed it.
bool TFileBeside::Create(const std::string& path, mode_t mode)
{
    for (;;) {
        TDescriptor file = Open(path, O_RDWR | O_CREAT | O_EXCL, mode);
        if (!file && errno == EEXIST)
            return false;
        if (!file)
            Fail(errno);
        struct stat status = {};
        // Where there are no locks, nobody removes a part either.
        if (TEMP_FAILURE_RETRY(flock(file.Get(), LOCK_EX)) != 0 ||
            (fstat(file.Get(), &status) == 0 && status.st_nlink > 0)) {
            File = std::move(file);
            Created = path;
            return true;
        }
    }
}

void TFileBeside::TakePlace()
{
    if (!File)
        Fail(ENOENT);
    struct stat older = {};
    const bool hasOlder = stat(Target.c_str(), &older) == 0 && S_ISREG(older.st_mode);
    struct stat part = {};
    if (fstat(File.Get(), &part) != 0)
        Fail(errno);
    // The owner before the mode, since a new owner clears some of its bits, and the access list after the mode,
    // which it sets again.
    const bool sameOwner = part.st_uid == older.st_uid && part.st_gid == older.st_gid;
    bool inPlace =
        Away ||
        (hasOlder && ((!sameOwner && fchown(File.Get(), older.st_uid, older.st_gid) != 0) || older.st_nlink > 1));
    if (hasOlder && !inPlace) {
        if (!sameOwner || (part.st_mode & ACCESSPERMS) != (older.st_mode & ACCESSPERMS))
            fchmod(File.Get(), older.st_mode & ACCESSPERMS);
        inPlace = !CopyAttributes(Target, File);
    }
    // No sync: what a kill of the program leaves is in the kernel's hands already. Only a crash of the system itself
    // may lose what was written last, as with every other write of the program.
    //
    // An exchange of the two names is as atomic as a rename over the older file, and spares the file system the flush
    // of the new content that such a rename costs. The older file is removed under the part's name afterwards, or,
    // after a kill, by the next writer of the target as a killed writer's part.
    if (!inPlace && hasOlder && Exchange(Created, Target)) {
        // Giving back the older file's blocks takes a file system longer than writing the new one.
        if (Remover)
            Remover->Remove(Created);
        else
            unlink(Created.c_str());
    } else if (inPlace || rename(Created.c_str(), Target.c_str()) != 0) {
        // Also where the folder lets nobody but a file's owner replace it.
        if (!hasOlder)
            Fail(inPlace ? ENOENT : errno);
        CopyOver(File, Target);
        unlink(Created.c_str());
    }
    // After a plain rename, nothing of ours is left under the part's name, which another writer may have taken.
    Created.clear();
    File.Reset();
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
