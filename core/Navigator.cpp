#include "core/Navigator.h"

#include "core/FolderIndex.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "platform/Bytes.h"

namespace {

/// The row that holds the name, compared as an upload compares names: in any letter case, as a server may ignore it.
std::optional<std::string> EntryNamed(const RemoteEntries& rows, const std::string& name)
{
    FolderIndex index;
    index.TakeListing(rows, false);
    const FolderIndex::Item* taken = index.Find(name);
    return taken ? std::optional(taken->Name) : std::nullopt;
}

/// Where a new name leads: the folder as typed, empty for the current one, and the name in it, which is empty where
/// the new name is "/".
struct Place {
    std::string Folder;
    std::string Name;
};

Place PlaceOf(const std::string& typed)
{
    // With a slash at its end, a name still names the same entry.
    const std::string path = WithoutEndSlash(typed);
    const auto slash = path.rfind('/');
    if (slash == path.npos)
        return {"", path};
    return {slash == 0 ? "/" : WithoutEndSlash(path.substr(0, slash)), path.substr(slash + 1)};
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
        if (const std::string fault = RenameFault(*oldName, name, rowsAsked); !fault.empty()) {
            Link.Logbook.AddLog("$Nothing was done: renaming " + *oldName + " to " + name + ' ' + fault);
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

std::string Navigator::RenameFault(const std::string& oldName, const std::string& newName, RemoteEntries rows)
{
    // A server lets the new name replace the entry that has it, in whichever folder the name leads to.
    const auto [folder, name] = PlaceOf(newName);
    if (name.empty() || name == "." || name == "..")
        return "would replace " + newName;
    // Servers differ on whether a path that begins with "~" starts from a home folder, even from one command to the
    // next, so the folder that a question finds need not be the one that RNTO writes into.
    if (newName.starts_with('~'))
        return "might replace an entry (servers differ on where a name that begins with ~ leads)";
    if (folder.empty()) {
        // The rows that the user saw count, and any listed since, in any letter case, as a server may ignore it. The
        // entry's own row is no other entry, as when only the letter case changes.
        std::ranges::copy(Link.Folder.List.Rows(), std::back_inserter(rows));
        std::erase_if(rows, [&](const RemoteEntry& row) { return row.OwnName() == oldName; });
        if (const std::optional<std::string> taken = EntryNamed(rows, name))
            return "would replace " + *taken;
    }
    // No listing shows that a name is free: many leave dot files out, and some are cut short. So the server is asked
    // about the name as RNTO will send it, and without an end slash, which some servers drop.
    std::vector<std::string> asked = {newName};
    if (const std::string trimmed = WithoutEndSlash(newName); trimmed != newName)
        asked.push_back(trimmed);
    for (const std::string& path : asked) {
        const NameAnswer answer = Link.Folder.AskAbout(path);
        const std::string note = answer.Note.empty() ? "" : " (" + answer.Note + ")";
        switch (answer.Is) {
        case NameAnswer::Free:
            continue;
        case NameAnswer::Unknown:
            return "might replace an entry" + note;
        case NameAnswer::Taken:
            // A server that ignores letter case finds the entry itself under its new spelling.
            if (folder.empty() && LowerCase(name) == LowerCase(oldName))
                return "might replace an entry (the server does not tell " + name + " from " + oldName +
                       (answer.Note.empty() ? "" : "; " + answer.Note) + ")";
            return "would replace " + path + note;
        }
    }
    return "";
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
