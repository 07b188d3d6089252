#include "platform/FileCalls.h"

#include <cstdlib>
#include <memory>
#include <system_error>

void FailWith(int error)
{
    throw std::system_error(error, std::generic_category());
}

TDescriptor OpenFile(const std::string& path, int flags, mode_t mode)
{
    if (path.find('\0') != std::string::npos)
        FailWith(EINVAL);
    // Without O_NONBLOCK, a pipe would hold the program up until somebody opens its other end.
    return TDescriptor(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
}

std::optional<std::string> LinkTarget(const std::string& path)
{
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return std::nullopt;
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::optional<std::string>(resolved.get()) : std::nullopt;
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
