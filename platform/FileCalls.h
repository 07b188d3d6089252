#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

// The system calls on local files as every file class here makes them.

/// Throws std::system_error for the error number.
[[noreturn]] void FailWith(int error);

/// Opens without waiting for the other end of a pipe, and without taking a terminal for the process's own. Like open,
/// it throws nothing: where the file cannot be opened, the descriptor is not open and errno says why. A path that
/// holds a NUL, which the system would cut short, is refused with EINVAL.
TDescriptor OpenFile(const std::string& path, int flags, mode_t mode = DEFFILEMODE);

/// Where a link at the path leads, through every link on the way, as opening the path would: the path that the last
/// link names, whether or not anything is there yet. Nothing where no link is at the path, or where the links lead
/// round in a circle.
std::optional<std::string> LinkTarget(const std::string& path);

/// The name cut to at most that many bytes, where no UTF-8 character is split.
std::string ShortenedName(std::string name, std::size_t size);

/// Up to `count` bytes from the offset on; fewer at the end of the file. Throws std::system_error.
std::string ReadAt(const TDescriptor& file, std::int64_t offset, std::size_t count);
