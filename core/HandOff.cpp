#include "core/HandOff.h"

#include "core/LocalFiles.h"
#include "platform/Bytes.h"
#include "platform/Descriptor.h"
#include "platform/FileCalls.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char FileName[] = "AddFile.tmp";
constexpr char RecordEnd[] = "\r\r\n";

/// Up to the end of the last whole path, which no path can hold. What follows is the start of a record that a writer
/// left when it was killed or ran out of room: a path cut short, which may well name another file or folder.
std::string_view WholeRecords(std::string_view content)
{
    return content.substr(0, content.find_last_of("\r\n") + 1);
}

bool AppendUnderLock(const std::string& path, const std::string& records)
{
    for (;;) {
        // Never through a link: the file is cut back, and only ours may be.
        const TDescriptor file(open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        struct stat status = {};
        if (!file.IsOpen() || flock(file.Get(), LOCK_EX) != 0 || fstat(file.Get(), &status) != 0)
            return false;
        // Without a link, the reader has taken this file while we waited for the lock.
        if (status.st_nlink == 0)
            continue;
        // Our records must not run on from a torn one.
        off_t whole = 0;
        try {
            whole = static_cast<off_t>(WholeRecords(ReadAt(file, 0, status.st_size)).size());
        } catch (const std::system_error&) {
            return false;
        }
        if (whole != status.st_size && ftruncate(file.Get(), whole) != 0)
            return false;
        if (WriteAll(file, records))
            return true;
        // The start says that its paths could not be handed over, so none of them may arrive.
        ftruncate(file.Get(), whole);
        return false;
    }
}

} // namespace

bool HandOver(const std::vector<std::string>& paths)
{
    bool complete = true;
    std::string records;
    for (const std::string& given : paths) {
        const std::string path = Trim(given).empty() ? "" : AbsolutePath(given);
        if (HasLineBreak(path))
            complete = false;
        else
            records += path + RecordEnd;
    }
    return (records.empty() || AppendUnderLock(DataFolder() + FileName, records)) && complete;
}

std::optional<std::vector<std::string>> TakeHandOff()
{
    const std::string path = DataFolderPath() + FileName;
    const TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.IsOpen() ? flock(file.Get(), LOCK_EX | LOCK_NB) != 0 : errno == ENOENT)
        return std::nullopt;

    std::optional<std::string> content;
    try {
        content = ReadFile(path);
    } catch (const std::runtime_error&) {
        // It is reported as holding no paths.
    }
    // A file that stays would be queued again every second. An empty one may be a writer's that has yet to take
    // the lock: finding it gone, the writer starts a new one.
    if (unlink(path.c_str()) != 0 || (content && content->empty()))
        return std::nullopt;
    std::vector<std::string> lines = SplitLines(WholeRecords(content.value_or("")));
    if (lines.empty())
        lines.emplace_back();
    return lines;
}
