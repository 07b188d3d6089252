#include "platform/FileCalls.h"

#include <climits>
#include <system_error>

#include <unistd.h>

void FailWith(int error)
{
    throw std::system_error(error, std::generic_category());
}

TDescriptor OpenFile(const std::string& path, int flags, mode_t mode)
{
    if (path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return TDescriptor();
    }
    // Without O_NONBLOCK, a pipe would hold the program up until somebody opens its other end.
    return TDescriptor(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
}

std::optional<std::string> LinkTarget(const std::string& path)
{
    // As many as the system follows before it gives up with ELOOP.
    constexpr int MostLinks = 40;
    std::string at = path;
    for (int followed = 0; followed <= MostLinks; ++followed) {
        std::string leads(PATH_MAX, '\0');
        const ssize_t size = readlink(at.c_str(), leads.data(), leads.size());
        if (size < 0 || static_cast<std::size_t>(size) == leads.size())
            return followed > 0 ? std::optional(at) : std::nullopt;
        leads.resize(size);
        // A relative link is relative to the folder that holds it.
        at = leads.starts_with('/') ? leads : at.substr(0, at.rfind('/') + 1) + leads;
    }
    return std::nullopt;
}

std::string ShortenedName(std::string name, std::size_t size)
{
    if (name.size() > size) {
        while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80)
            --size;
        name.resize(size);
    }
    return name;
}

std::string ReadAt(const TDescriptor& file, std::int64_t offset, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t piece = TEMP_FAILURE_RETRY(pread(file.Get(), bytes.data() + got, count - got, offset + got));
        if (piece < 0)
            FailWith(errno);
        if (piece == 0)
            break;
        got += piece;
    }
    bytes.resize(got);
    return bytes;
}
