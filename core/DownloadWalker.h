#pragma once

#include "core/ExistsJudge.h"
#include "core/TreeWalker.h"

#include <unordered_map>

class TKReg;

/// Copies a remote selection, with all below it, into a local folder.
class DownloadWalker : TreeWalker
{
public:
    /// The download command, questions included; without a selection it offers the whole folder. Returns when the
    /// walk has ended.
    static void Download(Session& session, const TKReg& settings, RemoteEntries selection);

private:
    DownloadWalker(Session& session, Batch& batch, const std::string& targetDir);

    bool VisitFile(const std::string& name) override { return DownloadNext(name); }
    bool WantsFolder(const std::string& path) override { return !Judge.IsSkippedDir(RemoteToLocalPath(path)); }
    RemoteEntries Admit(RemoteEntries entries) override;

    bool DownloadNext(const std::string& name);

    /// Creates the levels of the folder that are missing, and asks about those that were there before.
    FolderVerdict PrepareLocalFolder(const std::string& folder);

    /// The local folder, ending in a slash, for a remote one at or below the start folder.
    std::string RemoteToLocalPath(const std::string& remoteFolder) const;

    void ReportCompletedFolders();

    /// Ends in a slash.
    const std::string DownloadTargetDir;
    ExistsJudge Judge;
    /// Of the files in WalkDir, for servers without SIZE.
    std::unordered_map<std::string, std::optional<std::int64_t>> ListedSizes;
};
