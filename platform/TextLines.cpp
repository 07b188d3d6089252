#include "platform/TextLines.h"

#include "platform/Descriptor.h"
#include "platform/FileCalls.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

// QFile and QSaveFile cannot name a file whose path is not UTF-8, hence the system calls.

namespace {

constexpr const char* NotRegular = "It is not a regular file";
constexpr const char* TooLarge = "It is too large";

[[noreturn]] void FailToRead(const std::string& path, const char* reason = std::strerror(errno))
{
    throw std::runtime_error("Cannot read \"" + path + "\": " + reason);
}

/// The system's reason stays apart, for a caller that says the rest in its own words.
[[noreturn]] void FailToWrite(const std::string& path, int error = errno)
{
    throw std::system_error(error, std::generic_category(), "Cannot write \"" + path + '"');
}

[[noreturn]] void FailToWrite(const std::string& path, const char* reason)
{
    throw std::runtime_error("Cannot write \"" + path + "\": " + reason);
}

/// The mode of the file that is about to be replaced, if there is one.
std::optional<mode_t> CheckReplaceable(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            FailToWrite(path);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode))
        FailToWrite(path, NotRegular);
    if (access(path.c_str(), W_OK) != 0)
        FailToWrite(path);
    return status.st_mode & ACCESSPERMS;
}

mode_t CreationMode(FileAccess access)
{
    if (access == FileAccess::Private)
        return S_IRUSR | S_IWUSR;
    return access == FileAccess::Executable ? ACCESSPERMS : DEFFILEMODE;
}

// The content goes to a draft in the target's folder, which takes the target's place by a rename. Where the file system
// can make a file without a name, the draft gets its name only once it is whole, so a writer that is killed before
// leaves nothing behind. Elsewhere a kill leaves the draft's start under its name. No name tells a draft that a kill
// left from a user's file, so nothing is ever removed for its name.

constexpr const char* DraftMark = ".tessaro-";
/// Leaves room in a name of 255 bytes for the dot, the mark and the number.
constexpr std::size_t LongestDraftStem = 200;

fs::path DraftName(const fs::path& target)
{
    return target.parent_path() / ('.' + ShortenedName(target.filename().string(), LongestDraftStem) + DraftMark +
                                   std::to_string(std::random_device()()));
}

void WriteContent(const TDescriptor& file, std::string_view content, std::optional<mode_t> keptMode,
                  const std::string& path)
{
    if (keptMode)
        fchmod(file.Get(), *keptMode); // Undoes the umask. File systems without modes may refuse.
    if (!WriteAll(file, content) || fsync(file.Get()) != 0)
        FailToWrite(path);
}

/// Names a whole file that has none yet. False where that cannot be done by way of its descriptor's path in /proc.
bool NameUnnamed(const TDescriptor& file, const fs::path& target, fs::path& draft, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    for (;;) {
        draft = DraftName(target);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, draft.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == ENOENT || errno == EPERM)
            return false;
        if (errno != EEXIST)
            FailToWrite(path);
    }
}

/// The draft, written whole and named, or nothing where the file system makes no file without a name.
std::optional<fs::path> WriteUnnamedDraft(const fs::path& target, std::string_view content, mode_t mode,
                                          std::optional<mode_t> keptMode, const std::string& path)
{
    const TDescriptor file(open(target.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!file.IsOpen())
        return std::nullopt; // The named draft says why, if there is another reason.
    WriteContent(file, content, keptMode, path);
    fs::path draft;
    if (!NameUnnamed(file, target, draft, path))
        return std::nullopt;
    return draft;
}

fs::path WriteNamedDraft(const fs::path& target, std::string_view content, mode_t mode, std::optional<mode_t> keptMode,
                         const std::string& path)
{
    fs::path draft = DraftName(target);
    TDescriptor file;
    while (!(file = TDescriptor(open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode))).IsOpen()) {
        if (errno != EEXIST)
            FailToWrite(path);
        draft = DraftName(target);
    }
    try {
        WriteContent(file, content, keptMode, path);
    } catch (const std::exception&) {
        unlink(draft.c_str());
        throw;
    }
    return draft;
}

} // namespace

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
        text.remove_prefix(lines.emplace_back(text.begin(), end).size());
        if (text.starts_with('\r'))
            text.remove_prefix(1);
        if (text.starts_with('\n'))
            text.remove_prefix(1);
    }
    return lines;
}

std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t sizeLimit)
{
    // Opening a pipe would wait for a writer without O_NONBLOCK.
    const TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen() && errno == ENOENT)
        return std::nullopt;
    struct stat status = {};
    if (!file.IsOpen() || fstat(file.Get(), &status) != 0)
        FailToRead(path);
    if (!S_ISREG(status.st_mode))
        FailToRead(path, NotRegular);
    if (static_cast<std::size_t>(status.st_size) > sizeLimit)
        FailToRead(path, TooLarge);

    std::string content;
    content.reserve(status.st_size);
    char block[64 * 1024];
    while (const ssize_t count = TEMP_FAILURE_RETRY(read(file.Get(), block, sizeof block))) {
        if (count < 0)
            FailToRead(path);
        if (content.append(block, count).size() > sizeLimit)
            FailToRead(path, TooLarge);
    }
    return content;
}

std::string ReadFile(const std::string& path, std::size_t sizeLimit)
{
    auto content = ReadFileIfExists(path, sizeLimit);
    if (!content)
        FailToRead(path, std::strerror(ENOENT));
    return std::move(*content);
}

std::vector<std::string> ReadLines(const std::string& path, std::size_t sizeLimit)
{
    return SplitLines(ReadFile(path, sizeLimit));
}

void WriteFile(const std::string& path, std::string_view content, FileAccess access)
{
    const std::optional<mode_t> oldMode = CheckReplaceable(path);
    const std::optional<mode_t> keptMode = access == FileAccess::Normal ? oldMode : std::nullopt;
    const fs::path target = LinkTarget(path).value_or(path);
    const mode_t mode = keptMode ? *keptMode : CreationMode(access);

    std::optional<fs::path> draft = WriteUnnamedDraft(target, content, mode, keptMode, path);
    if (!draft)
        draft = WriteNamedDraft(target, content, mode, keptMode, path);
    if (rename(draft->c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(draft->c_str());
        FailToWrite(path, error);
    }
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines, FileAccess access)
{
    std::string content;
    for (const std::string& line : lines)
        content.append(line).append("\r\n");
    WriteFile(path, content, access);
}
