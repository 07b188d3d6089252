#pragma once

#include "core/ExistsJudge.h"
#include "core/FolderIndex.h"

#include <map>
#include <set>

class Batch;

/// The remote folders of one upload: it creates them level by level, asks about those that exist, and knows what
/// is in each. A folder's key is its absolute path with a slash at the end.
class UploadFolders
{
public:
    enum class Outcome { Ready, Skipped, Failed };

    struct Target {
        Outcome State;
        std::string Key;
    };

    UploadFolders(Session& session, Batch& batch, ExistsJudge& judge);

    /// Makes sure that the folder of a queue entry exists and may be used.
    Target Prepare(const std::string& relativeFolder);

    /// One try at being in the folder, with its index filled as far as the server allows.
    bool Enter(const std::string& key);

    /// Lists the folder, which must be the current one, anew. True when that gave all its names.
    bool Relist(const std::string& key);

    FolderIndex& IndexOf(const std::string& key) { return Indexes.at(key); }

private:
    Outcome Open(const std::string& key);
    FolderVerdict JudgeLevel(const std::string& parentKey, const std::string& name, const std::string& shownPath);

    Session& Link;
    Batch& Run;
    ExistsJudge& Judge;
    const std::string StartKey;
    std::string LastUploadDir;
    /// Of every folder that has been entered.
    std::map<std::string, FolderIndex> Indexes;
    std::set<std::string> FailedDirs;
};
