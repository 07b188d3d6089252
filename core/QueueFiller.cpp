/*
 * Turns local paths into queue entries: a file becomes one entry, and a folder is walked depth
 * first, its own files before its subfolders. New entries gather in Pending, and Flush moves them
 * to the queue whenever Pace finds a turn due, and once more at the end of AddPaths. A false from
 * the folder methods means that the entry limit was reached and ends the walk of that path; what
 * cannot be queued is logged, and the walk goes on.
 */
#include "core/QueueFiller.h"

#include "core/LocalFiles.h"
#include "core/Log.h"
#include "core/Texts.h"
#include "core/UserQuestions.h"
#include "platform/Bytes.h"

#include <QScopeGuard>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

/// Names with their sort keys.
using Names = std::vector<std::pair<std::string, std::string>>;

struct FolderContent {
    Names Files;
    Names Folders;
    std::error_code Error;
};

/// Without hidden entries, and without sockets, pipes and devices.
FolderContent ReadFolder(const std::string& folder)
{
    FolderContent content;
    // An error, at the start or midway, makes this the end iterator, so the loop stops and the
    // names read until then are returned along with Error.
    for (fs::directory_iterator entry(folder, content.Error), end; entry != end; entry.increment(content.Error)) {
        const std::string name = NamePart(entry->path());
        std::error_code ignored;
        if (name.starts_with('.'))
            continue;
        if (entry->is_regular_file(ignored))
            content.Files.emplace_back(LowerCase(name), name);
        else if (entry->is_directory(ignored))
            content.Folders.emplace_back(LowerCase(name), name);
    }
    std::sort(content.Files.begin(), content.Files.end());
    // Sorting through reverse iterators gives descending order: a, b, c is walked as c, b, a.
    std::sort(content.Folders.rbegin(), content.Folders.rend());
    return content;
}

} // namespace

QueueFiller::QueueFiller(UploadQueue& queue, Log& log, const Language& language, UserQuestions& user,
                         std::chrono::milliseconds turnInterval)
    : Queue(queue), Logbook(log), Lang(language), User(user), Pace(QEventLoop::ExcludeUserInputEvents, turnInterval)
{}

bool QueueFiller::AddPaths(const std::vector<std::string>& paths, const Message& error)
{
    bool allFound = true;
    for (const std::string& path : paths) {
        const std::string trimmed = Trim(path);
        // A name may really end in a blank.
        if (!trimmed.empty() && !AddPathToQueue(path) && !AddPathToQueue(trimmed)) {
            User.Tell(error);
            allFound = false;
        }
        Breathe();
    }
    Flush();
    return allFound;
}

bool QueueFiller::AddPathToQueue(const std::string& given)
{
    if (LocalFileExists(given)) {
        AppendQueueEntry(AbsolutePath(given), TopLevel);
        return true;
    }
    if (!LocalFolderExists(given))
        return false;

    const std::string path = AbsolutePath(given);
    // A walk cut short by the limit has its own message. The result stays true, since false would
    // make AddPaths try the trimmed path and then show its error.
    if (!(path.ends_with('/') ? AddFolderToQueue(path, TopLevel) : AddSubfolder(path, TopLevel)))
        User.Tell({Lang.LangText(Text::QueueLimit), BoxIcon::Error, BoxButtons::Ok, ProductName});
    return true;
}

bool QueueFiller::AddFolderToQueue(const std::string& folder, const std::string& relativeFolder)
{
    struct stat status = {};
    stat(folder.c_str(), &status);
    const std::pair identity(status.st_dev, status.st_ino);
    // Only the folders above this one count. As stat follows links, a link to a parent is caught,
    // while a folder reached through two separate branches is added twice.
    if (std::ranges::count(Ancestors, identity) > 0) {
        LeaveOut(folder, "it leads back into itself");
        return true;
    }
    Ancestors.push_back(identity);
    const auto leave = qScopeGuard([this] { Ancestors.pop_back(); });

    Breathe();
    const FolderContent content = ReadFolder(folder);
    if (content.Error)
        LeaveOut(folder, content.Error.message());
    for (const auto& [key, name] : content.Files) {
        // Pending entries are not in the queue yet, so both are counted: with 9,990 queued and 10
        // pending, the next file ends the walk.
        if (Queue.Count() + std::ssize(Pending) >= MostEntries)
            return false;
        AppendQueueEntry(JoinPath(folder, name), relativeFolder);
    }
    return std::ranges::all_of(content.Folders, [&](const auto& subfolder) {
        return AddSubfolder(JoinPath(folder, subfolder.second), relativeFolder);
    });
}

bool QueueFiller::AddSubfolder(const std::string& path, const std::string& parentRelativeFolder)
{
    const std::string name = NamePart(path);
    // A backslash ends each level of a relative folder, so a folder named a\b would pass for b
    // inside a.
    if (name.find_first_of("\\\r\n") == name.npos)
        return AddFolderToQueue(path, parentRelativeFolder + name + '\\');
    LeaveOut(path, "its name holds a backslash or a line break");
    return true;
}

void QueueFiller::AppendQueueEntry(const std::string& path, const std::string& relativeFolder)
{
    if (HasLineBreak(path))
        LeaveOut(path, "its name holds a line break");
    else
        Pending.push_back(QueueEntry::ForPath(path, relativeFolder));
}

void QueueFiller::LeaveOut(const std::string& path, const std::string& reason)
{
    std::string shown = path;
    std::ranges::replace_if(
        shown, [](char c) { return c == '\r' || c == '\n'; }, '?');
    Logbook.AddLog("$Left out: " + shown + " (" + reason + ")");
}

void QueueFiller::Breathe()
{
    if (!Pace.IsDue())
        return;
    // Comes before the yield, so that whatever the event loop runs finds the queue up to date.
    Flush();
    Pace.YieldIfDue();
}

void QueueFiller::Flush()
{
    // Must come before the exchange, which empties Pending.
    Added_ += static_cast<int>(Pending.size());
    Queue.AppendQueueEntries(std::exchange(Pending, {}));
}
