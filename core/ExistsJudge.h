#pragma once

#include "core/ExistsRules.h"

#include <optional>
#include <set>
#include <string>

struct Session;

enum class FileVerdict { Cancelled, Skip, Overwrite, Append };
enum class FolderVerdict { Cancelled, Skip, Use };

/// Decides, for one upload or download, what happens to targets that exist: by a rule for all, or by asking. A
/// question that the user cancels cancels the operation. Folders go by keys that end in a slash.
class ExistsJudge
{
public:
    /// Sets the rules up from the options.
    ExistsJudge(Session& session, bool isUpload);

    /// A size that is not known differs from every other.
    FileVerdict JudgeFile(const std::string& name, std::optional<std::int64_t> existingSize,
                          std::optional<std::int64_t> newSize);

    /// Remembers the verdict.
    FolderVerdict JudgeFolder(const std::string& key, const std::string& shownName);

    /// For folders that need no question, such as those that the run creates.
    void Accept(const std::string& key) { AcceptedDirs.insert(key); }

    /// This very folder; those below it get their own question.
    bool IsAcceptedDir(const std::string& key) const { return AcceptedDirs.contains(key); }

    /// This folder, or one above it.
    bool IsSkippedDir(const std::string& key) const;

private:
    bool Ask(const ExistsQuestion& question);

    Session& Link;
    const bool IsUpload;
    std::set<std::string> AcceptedDirs;
    std::set<std::string> SkippedDirs;
};
