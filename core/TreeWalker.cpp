#include "core/TreeWalker.h"

#include "core/LocalFiles.h"
#include "core/Session.h"

#include <cctype>

namespace {

constexpr char FileMark = 'f';
constexpr char FolderMark = 'd';

} // namespace

std::string RemoteNameFault(const std::string& name)
{
    using namespace std::string_view_literals;
    // Servers take 0xFF and a byte from 0xF0 on for a Telnet command, and drop both from the name.
    const auto isTelnetCommand = [](unsigned char first, unsigned char second) {
        return first == 0xFF && second >= 0xF0;
    };
    if (name.empty() || name == "." || name == "..")
        return "the name stands for no entry of its own";
    if (name.find('/') != name.npos)
        return "a slash would make the name a path";
    if (name.find_first_of("\r\0"sv) != name.npos || std::ranges::adjacent_find(name, isTelnetCommand) != name.end())
        return "no command to the server can carry the name";
    return {};
}

std::string LocalNameFault(const std::string& name)
{
    if (std::string fault = RemoteNameFault(name); !fault.empty())
        return fault;
    if (name.find('\\') != name.npos)
        return "no local file is given a name with a backslash";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return "no local file is given a name that begins with a drive";
    return {};
}

WalkedFolder EnterAndList(Session& session, Batch& batch, const std::string& path, Arrival demand)
{
    WalkedFolder folder;
    ListingResult listing;
    folder.Listed = batch.Try("folder " + path, [&] {
        if (!batch.Enter(path, demand))
            return Attempt::Failed;
        folder.Entered = true;
        listing = session.Folder.RefreshRemoteList();
        return listing ? Attempt::Done : Attempt::Failed;
    });
    folder.Whole = folder.Listed && !listing.Partial;
    if (folder.Listed && listing.Partial)
        session.Logbook.AddLog("$Given up: part of folder " + path + " (the server does not list all of it)");
    return folder;
}

TreeWalker::TreeWalker(Session& session, Batch& batch, Arrival demand)
    : Link(session), Run(batch), WalkDir(batch.StartRemoteDir()), Demand(demand)
{}

void TreeWalker::Walk(const RemoteEntries& selection)
{
    PushEntries(selection);
    while (!WorkStack.IsEmpty() && !Run.Stopped()) {
        const std::string entry = WorkStack.Pop();
        if (entry.front() == FolderMark)
            VisitFolder(entry.substr(1));
        else if (!VisitFile(entry.substr(1)))
            MarkIncomplete(WalkDir);
        Run.Breathe();
    }
}

RemoteEntries TreeWalker::WithoutUnsafeNames(RemoteEntries entries, std::string (*fault)(const std::string&))
{
    std::erase_if(entries, [&](const RemoteEntry& entry) {
        const std::string why = fault(entry.Name);
        if (why.empty())
            return false;
        Link.Logbook.AddLog("Skipped " + entry.Name + " (" + why + ")");
        MarkIncomplete(WalkDir);
        return true;
    });
    return entries;
}

bool TreeWalker::EnsureInWalkDir()
{
    return Run.IsIn(WalkDir) || Run.Enter(WalkDir, Demand);
}

bool TreeWalker::IsComplete(const std::string& path) const
{
    return !IncompleteDirs.contains(JoinPath(path, ""));
}

void TreeWalker::VisitFolder(const std::string& path)
{
    if (!WantsFolder(path))
        return;
    const WalkedFolder folder = EnterAndList(Link, Run, path, Demand);
    if (folder.Entered)
        DirStack.Push(path);
    if (!folder.Whole)
        MarkIncomplete(path);
    if (!folder.Listed)
        return;
    WalkDir = path;
    PushEntries(Link.Folder.List.Rows());
}

void TreeWalker::PushEntries(const RemoteEntries& rows)
{
    RemoteEntries entries;
    for (const RemoteEntry& row : rows) {
        if (row.IsParent())
            continue;
        // A link whose own name cannot be told is passed over, as any name guessed may be another entry's.
        if (std::optional<std::string> name = row.OwnName()) {
            entries.push_back(row);
            entries.back().Name = std::move(*name);
        } else {
            Link.Logbook.AddLog("Skipped " + row.Name);
        }
    }
    entries = Admit(std::move(entries));

    // The files go on top, to come off before the walk leaves this folder.
    for (const RemoteEntry& entry : entries) {
        if (entry.IsFolder())
            WorkStack.Push(FolderMark + JoinPath(WalkDir, entry.Name));
    }
    for (const RemoteEntry& entry : entries) {
        if (!entry.IsFolder())
            WorkStack.Push(FileMark + entry.Name);
    }
}

void TreeWalker::MarkIncomplete(const std::string& folder)
{
    for (std::string& path : FolderAndParents(folder))
        IncompleteDirs.insert(std::move(path));
}
