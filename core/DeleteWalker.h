#pragma once

#include "core/TreeWalker.h"

/// Deletes a remote selection: all files first, then the folders, deepest first.
class DeleteWalker : TreeWalker
{
public:
    /// The delete command, question included. Returns when the walk has ended.
    static void Delete(Session& session, const RemoteEntries& selection);

private:
    /// It never follows a link, which would empty a folder that was not selected: a link is deleted as a file.
    DeleteWalker(Session& session, Batch& batch) : TreeWalker(session, batch, Arrival::Exact) {}

    bool VisitFile(const std::string& name) override { return DeleteNext(name); }
    bool WantsFolder(const std::string&) override { return true; }
    RemoteEntries Admit(RemoteEntries entries) override;

    bool DeleteNext(const std::string& name);
    void RemoveFolders();
};
