#include "platform/FileCopy.h"

#include "platform/FileCalls.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

/// Gives back what a reservation took beyond the end of the file, and the times that it touched.
void GiveBack(const TDescriptor& file, const struct stat& older)
{
    if (ftruncate(file.Get(), older.st_size) == 0) {
        const timespec times[2] = {older.st_atim, older.st_mtim};
        futimens(file.Get(), times);
    }
}

/// Takes the blocks for a content of that size before any of the older content is touched. Where the file system
/// cannot reserve blocks, its free room is counted instead.
void Reserve(const TDescriptor& file, const struct stat& older, off_t size)
{
    if (size <= 0 || fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return;
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
        GiveBack(file, older); // also of a reservation that failed halfway
        FailWith(error);
    }
    struct statvfs disk = {};
    const auto allocated = static_cast<std::int64_t>(older.st_blocks) * 512;
    if (fstatvfs(file.Get(), &disk) == 0 &&
        static_cast<std::int64_t>(disk.f_bavail * disk.f_frsize) + allocated < static_cast<std::int64_t>(size))
        FailWith(ENOSPC);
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
            FailWith(errno);
        if (size == 0)
            return {};
        std::string value(size, '\0');
        if (const ssize_t got = call(value.data(), value.size()); got >= 0) {
            value.resize(got);
            return value;
        }
        if (errno != ERANGE)
            FailWith(errno);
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

} // namespace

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

void CopyOver(const TDescriptor& from, const TDescriptor& to, const std::function<void(const TDescriptor& to)>& noting)
{
    constexpr std::size_t PieceSize = 256 * 1024;
    const auto noted = [&] {
        if (noting)
            noting(to);
    };
    struct stat source = {};
    struct stat older = {};
    if (fstat(from.Get(), &source) != 0 || fstat(to.Get(), &older) != 0)
        FailWith(errno);
    Reserve(to, older, source.st_size);
    try {
        noted();
    } catch (...) {
        // A copy that cannot begin leaves the file as it was.
        GiveBack(to, older);
        throw;
    }
    for (std::int64_t offset = 0;;) {
        const std::string piece = ReadAt(from, offset, PieceSize);
        if (piece.empty())
            break;
        if (!WriteAll(to, piece))
            FailWith(errno);
        offset += static_cast<std::int64_t>(piece.size());
        noted();
    }
    if (ftruncate(to.Get(), source.st_size) != 0)
        FailWith(errno);
    noted();
    if (fsync(to.Get()) != 0)
        FailWith(errno);
}
