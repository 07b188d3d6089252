#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

// The system calls on local files as every file class here makes them. Failures throw std::system_error.

[[noreturn]] void FailWith(int error);

/// Opens without waiting for the other end of a pipe, and without taking a terminal for the process's own. A path that
/// holds a NUL, which the system would cut short, fails.
TDescriptor OpenFile(const std::string& path, int flags, mode_t mode = DEFFILEMODE);

/// Where a link at the path leads, all the way; nothing where no link is there, or where it leads nowhere.
std::optional<std::string> LinkTarget(const std::string& path);

/// Up to `count` bytes from the offset on; fewer at the end of the file.
std::string ReadAt(const TDescriptor& file, std::int64_t offset, std::size_t count);
