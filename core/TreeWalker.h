#pragma once

#include "components/KStack.h"
#include "core/Batch.h"
#include "core/RemoteList.h"

#include <set>

/// Why the name may not stand in a command to the server, where it must mean one entry of its own folder and
/// nothing else. Empty for a name that may.
std::string RemoteNameFault(const std::string& name);
inline bool IsPlainRemoteName(const std::string& name)
{
    return RemoteNameFault(name).empty();
}

/// Why the name may not be given to a local file, which must stay inside the folder that it is joined to, here and
/// on any disk that the folder is copied to. Empty for a name that may.
std::string LocalNameFault(const std::string& name);
inline bool IsPlainLocalName(const std::string& name)
{
    return LocalNameFault(name).empty();
}

struct WalkedFolder {
    bool Entered = false;
    /// The remote list holds its entries.
    bool Listed = false;
    /// All of them.
    bool Whole = false;
};

/// Enters and lists one folder of a walk, with the tries that the batch allows. What fails stands in the log.
WalkedFolder EnterAndList(Session& session, Batch& batch, const std::string& path, Arrival demand);

/// The walk that download and delete share: depth first through a remote selection, each folder's files while the
/// server is in that folder. Paths are made of the names walked, never of what the server says about them.
class TreeWalker
{
protected:
    TreeWalker(Session& session, Batch& batch, Arrival demand);
    virtual ~TreeWalker() = default;

    /// Returns when every entry has been visited, or the batch has stopped.
    void Walk(const RemoteEntries& selection);

    /// The file lies in WalkDir. False when it was given up.
    virtual bool VisitFile(const std::string& name) = 0;

    /// False passes the folder over.
    virtual bool WantsFolder(const std::string& path) = 0;

    /// Called with the entries of each folder before they are visited, named as the server knows them, links too.
    /// Returns those that may be; a link that stays is visited as a file.
    virtual RemoteEntries Admit(RemoteEntries entries) = 0;

    /// Drops the entries whose names have a fault, with a log line for each that says which.
    RemoteEntries WithoutUnsafeNames(RemoteEntries entries, std::string (*fault)(const std::string&));

    /// One try at being in WalkDir, which a reconnect may have left.
    bool EnsureInWalkDir();

    /// Whether nothing in or below the folder was given up or left out.
    bool IsComplete(const std::string& path) const;

    Session& Link;
    Batch& Run;
    /// The folder whose files are being visited.
    std::string WalkDir;
    /// The folders entered.
    KStack DirStack;

private:
    void VisitFolder(const std::string& path);
    void PushEntries(const RemoteEntries& rows);
    void MarkIncomplete(const std::string& folder);

    const Arrival Demand;
    /// "f" and a name in WalkDir, or "d" and an absolute path.
    KStack WorkStack;
    std::set<std::string> IncompleteDirs;
};
