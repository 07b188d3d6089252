#include "core/TreeWalker.h"

#include "core/LocalFiles.h"
#include "core/Session.h"

#include <cctype>

namespace {

constexpr char FileMark = 'f';
constexpr char FolderMark = 'd';

} // namespace

bool IsPlainRemoteName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos && name.find('\0') == name.npos;
}

bool IsPlainLocalName(const std::string& name)
{
    const bool startsWithDrive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    return IsPlainRemoteName(name) && name.find('\\') == name.npos && !startsWithDrive;
}

TreeWalker::TreeWalker(Session& session, Batch& batch) : Link(session), Run(batch), WalkDir(batch.StartRemoteDir()) {}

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
    if (Run.IsCancelled())
        Link.Logbook.AddLog("$Process Canceled By User");
}

RemoteEntries TreeWalker::WithoutUnsafeNames(RemoteEntries entries, bool (*isPlain)(const std::string&))
{
    std::erase_if(entries, [&](const RemoteEntry& entry) {
        if (isPlain(entry.Name))
            return false;
        Link.Logbook.AddLog("Skipped " + entry.Name);
        MarkIncomplete(WalkDir);
        return true;
    });
    return entries;
}

bool TreeWalker::EnsureInWalkDir()
{
    return Link.Folder.IsIn(WalkDir) || (Link.Folder.ChangeDir(WalkDir) && Link.Folder.Locate());
}

bool TreeWalker::IsComplete(const std::string& path) const
{
    return !IncompleteDirs.contains(JoinPath(path, ""));
}

void TreeWalker::VisitFolder(const std::string& path)
{
    if (!WantsFolder(path))
        return;
    bool entered = false;
    const bool listed = Run.Try("folder " + path, [&] {
        if (!Link.Folder.ChangeDir(path) || !Link.Folder.Locate())
            return Attempt::Failed;
        entered = true;
        return Link.Folder.RefreshRemoteList() ? Attempt::Done : Attempt::Failed;
    });
    if (entered)
        DirStack.Push(path);
    if (!listed) {
        MarkIncomplete(path);
        return;
    }
    WalkDir = path;
    PushEntries(Link.Folder.List.Rows());
}

void TreeWalker::PushEntries(const RemoteEntries& rows)
{
    RemoteEntries entries = rows;
    std::erase_if(entries, [](const RemoteEntry& entry) { return entry.IsParent(); });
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
