#pragma once

#include "core/TreeWalker.h"

/// Deletes a remote selection: all files first, then the folders, deepest first.
class DeleteWalker : TreeWalker
{
public:
    /// The delete command, question included. Returns when the walk has ended.
    static void Delete(Session& session, const RemoteEntries& selection);

private:
    /// A link that the listing shows as one is deleted as a file, never followed, which would empty a folder that was
    /// not selected. A folder row is walked only where the server, once in it, names the very path entered, so a link
    /// that the server lists as a folder is passed over, with a line in the log, where the server names the folder
    /// that it leads to. Where it names the link's own path, nothing tells such a link from a folder, and the walk
    /// empties what it leads to.
    DeleteWalker(Session& session, Batch& batch) : TreeWalker(session, batch, Arrival::Exact) {}

    bool VisitFile(const std::string& name) override { return DeleteNext(name); }
    bool WantsFolder(const std::string&) override { return true; }
    RemoteEntries Admit(RemoteEntries entries) override;

    bool DeleteNext(const std::string& name);
    void RemoveFolders();
};
