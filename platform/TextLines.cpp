#include "platform/TextLines.h"

#include "platform/Descriptor.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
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

/// Also follows a link whose target does not exist yet.
fs::path FollowLinks(fs::path path)
{
    constexpr int MaxLinks = 40;
    for (int followed = 0; followed < MaxLinks; ++followed) {
        std::error_code notLink;
        const fs::path target = fs::read_symlink(path, notLink);
        if (notLink)
            break;
        path = path.parent_path() / target;
    }
    return path;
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

// A draft is named for its file, and its writer holds a lock on it until the rename. A writer that is killed leaves
// its draft behind; the next writer of the same file removes every such draft that nobody holds.

constexpr const char* DraftMark = ".tessaro-";
/// Leaves room in a name of 255 bytes for the dot, the mark and the number.
constexpr std::size_t LongestDraftStem = 200;

std::string DraftPrefix(const fs::path& target)
{
    return '.' + target.filename().string().substr(0, LongestDraftStem) + DraftMark;
}

bool IsDraftName(const std::string& name, const std::string& prefix)
{
    const std::string_view number = std::string_view(name).substr(std::min(prefix.size(), name.size()));
    return name.starts_with(prefix) && !number.empty() && number.size() <= 10 &&
           std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

/// Locked, and still linked: between its creation and the lock, another writer may have taken it for a killed
/// writer's draft and removed it.
TDescriptor CreateDraft(const fs::path& name, mode_t mode)
{
    for (;;) {
        TDescriptor file(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!file.IsOpen())
            return file;
        struct stat status = {};
        // Where there are no locks, nobody removes a draft either.
        if (TEMP_FAILURE_RETRY(flock(file.Get(), LOCK_EX)) != 0 ||
            (fstat(file.Get(), &status) == 0 && status.st_nlink > 0))
            return file;
    }
}

void RemoveAbandonedDrafts(const fs::path& folder, const std::string& prefix)
{
    std::error_code unreadable;
    for (fs::directory_iterator entry(folder, unreadable), end; !unreadable && entry != end;
         entry.increment(unreadable)) {
        if (!IsDraftName(entry->path().filename().string(), prefix))
            continue;
        const TDescriptor draft(open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status = {};
        if (draft.IsOpen() && fstat(draft.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            flock(draft.Get(), LOCK_EX | LOCK_NB) == 0)
            unlink(entry->path().c_str());
    }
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
    const bool keepsMode = oldMode && access == FileAccess::Normal;
    const fs::path target = FollowLinks(path);
    const std::string prefix = DraftPrefix(target);
    const fs::path draft = target.parent_path() / (prefix + std::to_string(std::random_device()()));

    const mode_t mode = keepsMode ? *oldMode : CreationMode(access);
    const TDescriptor file = CreateDraft(draft, mode);
    if (!file.IsOpen())
        FailToWrite(path);
    // Before the content, so that a writer killed again and again leaves one draft, not one each time.
    RemoveAbandonedDrafts(target.parent_path(), prefix);
    if (keepsMode)
        fchmod(file.Get(), mode); // Undoes the umask. File systems without modes may refuse.
    if (!WriteAll(file, content) || fsync(file.Get()) != 0 || rename(draft.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(draft.c_str());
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
