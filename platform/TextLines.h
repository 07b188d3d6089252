#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files that are read and written whole. Every failure is a std::runtime_error that names the file and the reason.

constexpr std::size_t DefaultSizeLimit = std::size_t(256) << 20;

enum class FileAccess {
    Normal,     ///< A replaced file keeps its mode, a new one follows the umask.
    Private,    ///< Mode 0600, for whatever can hold a password.
    Executable, ///< Mode 0777 less the umask.
};

/// Splits at CR, LF or CR LF. A line end at the very end starts no further line.
std::vector<std::string> SplitLines(std::string_view text);

/// Refuses at once what is larger than the limit or is no regular file (a folder, a pipe, a device).
std::string ReadFile(const std::string& path, std::size_t sizeLimit = DefaultSizeLimit);

/// Nothing when there is no such file. One that exists but cannot be read is still an error.
std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t sizeLimit = DefaultSizeLimit);

std::vector<std::string> ReadLines(const std::string& path, std::size_t sizeLimit = DefaultSizeLimit);

/// Replaces the file in one step: after an error or a crash the old one is still whole. A symbolic link stays and its
/// target is replaced. A write-protected file is refused, as is anything but a regular file. Throws std::system_error
/// where the system refuses, and std::runtime_error for what is no regular file.
void WriteFile(const std::string& path, std::string_view content, FileAccess access = FileAccess::Normal);

/// WriteFile with CR LF after every line.
void WriteLines(const std::string& path, const std::vector<std::string>& lines, FileAccess access = FileAccess::Normal);
