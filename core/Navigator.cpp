#include "core/Navigator.h"

#include "core/FolderIndex.h"
#include "core/Session.h"
#include "core/Texts.h"

namespace {

/// The row other than `own` that holds the name, compared as an upload compares names: in any letter case, as a
/// server may ignore it.
std::optional<std::string> OtherEntryNamed(RemoteEntries rows, const std::string& own, const std::string& name)
{
    std::erase_if(rows, [&](const RemoteEntry& row) { return row.OwnName() == own; });
    FolderIndex others;
    others.TakeListing(rows, false);
    const FolderIndex::Item* taken = others.Find(name);
    return taken ? std::optional(taken->Name) : std::nullopt;
}

} // namespace

Navigator::Navigator(Session& session) : Link(session)
{
    QObject::connect(&LookIfEmptyTimer, &QTimer::timeout, [this] { LookIfEmptyTimerTimer(); });
    LookIfEmptyTimer.start(std::chrono::seconds(1));
}

void Navigator::Refresh()
{
    Run(Op::Browse, [] { return true; });
}

void Navigator::Open(const RemoteEntry& entry)
{
    if (entry.IsParent())
        GoUp();
    else if (entry.IsFolder())
        GoTo(entry.Name);
    else
        Link.MayStart(); // for its log line while busy
}

void Navigator::GoUp()
{
    Run(Op::Browse, [this] {
        Link.Folder.ChangeToParent();
        return true;
    });
}

void Navigator::GoTo(const std::string& path)
{
    Run(Op::Browse, [&] {
        Link.Folder.ChangeDir(path);
        return true;
    });
}

void Navigator::AskAndChangeFolder()
{
    Run(Op::ChangeDirectory, [this] {
        const std::string path = AskName(Text::ChangeFolderCaption, Text::ChangeFolderPrompt, "");
        if (!path.empty())
            Link.Folder.ChangeDir(path);
        return !path.empty();
    });
}

void Navigator::AskAndCreateFolder()
{
    Run(Op::MakeDirectory, [this] {
        const std::string name = AskName(Text::CreateFolderCaption, Text::CreateFolderPrompt, "");
        if (!name.empty())
            Link.Ftp.Mkd(name);
        return !name.empty();
    });
}

void Navigator::AskAndRename(const RemoteEntry& entry)
{
    if (entry.IsParent())
        return;
    const std::optional<std::string> oldName = entry.OwnName();
    if (!oldName) {
        Link.Logbook.AddLog("$Nothing was done: " + entry.Name + " does not tell the link's name from its target");
        return;
    }
    Run(Op::Rename, [&] {
        const RemoteEntries rowsAsked = Link.Folder.List.Rows();
        const std::string name = entry.IsFolder()
                                     ? AskName(Text::RenameFolderCaption, Text::RenameFolderPrompt, *oldName)
                                     : AskName(Text::RenameFileCaption, Text::RenameFilePrompt, *oldName);
        if (name.empty())
            return false;
        // A server lets the new name replace the entry that has it. The rows that the user saw count, and any
        // listed since.
        RemoteEntries rows = rowsAsked;
        std::ranges::copy(Link.Folder.List.Rows(), std::back_inserter(rows));
        if (const std::optional<std::string> taken = OtherEntryNamed(std::move(rows), *oldName, name)) {
            Link.Logbook.AddLog("$Nothing was done: renaming " + *oldName + " to " + name + " would replace " + *taken);
            return false;
        }
        Link.Ftp.Rename(*oldName, name);
        return true;
    });
}

void Navigator::Run(Op name, const std::function<bool()>& command)
{
    if (!Link.MayStartOnline())
        return;
    const Operation operation(Link.State, name);
    if (!command() || Link.Folder.RefreshRemoteList())
        return;
    if (operation.Cause() == AbortCause::Cancelled)
        Link.Logbook.AddLog("$Process Canceled By User");
    else if (!Link.Ftp.IsOpen())
        Link.LogStopped(name, operation.Cause());
}

std::string Navigator::AskName(Text caption, Text prompt, const std::string& preset)
{
    const std::string folder = Link.Folder.CurrentRemoteDir();
    std::string answer = Link.User.AskText(Link.Lang.LangText(caption), Link.Lang.LangText(prompt), preset);
    if (answer.empty() || answer == preset)
        return {};
    if (!Link.Connection.AwaitReconnect() || Link.Folder.CurrentRemoteDir() != folder) {
        Link.Logbook.AddLog("$Nothing was done: the connection to " + folder + " was lost");
        return {};
    }
    return answer;
}

void Navigator::LookIfEmptyTimerTimer()
{
    if (Link.State.Connected && !Link.State.Busy() && !Link.State.HasRunningOperation() && Link.Folder.AwaitsListing())
        Refresh();
}
