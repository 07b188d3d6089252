/*
 * Turns the exists rules into a verdict for one file or folder, asking the user where no rule
 * holds for all. The rules live in the session, so the last answer is there as the next run's
 * starting point, while the sets of accepted and skipped folders belong to this judge alone.
 */
#include "core/ExistsJudge.h"

#include "core/Session.h"

ExistsJudge::ExistsJudge(Session& session, bool isUpload) : Link(session), IsUpload(isUpload)
{
    ExistsRules& rules = Link.Rules;
    const auto forcedForFiles = Link.Opts.ForcedFileAction();
    const auto forcedForFolders = Link.Opts.ForcedDirAction();
    rules.FileExistsAction = forcedForFiles.value_or(rules.FileExistsAction);
    rules.DirExistsAction = forcedForFolders.value_or(rules.DirExistsAction);
    if (!forcedForFiles || !isUpload)
        rules.FileActionForAll = false;
    // An answer given for all in an earlier run must not silently decide this one.
    if (!forcedForFolders)
        rules.DirActionForAll = false;
}

FileVerdict ExistsJudge::JudgeFile(const std::string& name, std::optional<std::int64_t> existingSize,
                                   std::optional<std::int64_t> newSize)
{
    // The question shows an unknown size as 0, but the verdict below still works with the sizes as
    // they came.
    if (!Link.Rules.FileActionForAll && !Ask({name, false, existingSize.value_or(0), newSize.value_or(0), IsUpload}))
        return FileVerdict::Cancelled;

    switch (Link.Rules.FileExistsAction) {
    case FileAction::Overwrite:
        return FileVerdict::Overwrite;
    case FileAction::Append:
        return FileVerdict::Append;
    case FileAction::OverwriteIfSizeDiffers:
        // Sizes 500 and 500 skip, 500 and 700 overwrite. Two unknown sizes would compare equal, so
        // the first test makes them overwrite.
        return existingSize && existingSize == newSize ? FileVerdict::Skip : FileVerdict::Overwrite;
    case FileAction::Skip:
    case FileAction::NeverChosen:
        break;
    }
    return FileVerdict::Skip;
}

FolderVerdict ExistsJudge::JudgeFolder(const std::string& key, const std::string& shownName)
{
    if (!Link.Rules.DirActionForAll && !Ask({shownName, true, 0, 0, IsUpload}))
        return FolderVerdict::Cancelled;

    // A cancelled question never gets here, so it leaves no folder remembered.
    const bool skip = Link.Rules.DirExistsAction == DirAction::Skip;
    (skip ? SkippedDirs : AcceptedDirs).insert(key);
    return skip ? FolderVerdict::Skip : FolderVerdict::Use;
}

bool ExistsJudge::IsSkippedDir(const std::string& key) const
{
    if (SkippedDirs.empty())
        return false;
    // Once "/d/a/" is skipped, "/d/a/b/" counts as skipped too.
    const std::vector<std::string> folders = FolderAndParents(key);
    return std::any_of(folders.begin(), folders.end(),
                       [this](const std::string& folder) { return SkippedDirs.contains(folder); });
}

bool ExistsJudge::Ask(const ExistsQuestion& question)
{
    Link.Progress.Reset();
    if (!Link.User.AskExists(question, Link.Rules))
        Link.Connection.Cancel();
    // The state decides, not the answer: an abort that came while the question was open also
    // cancels.
    return !Link.State.AbortRequested();
}
