/*
 * Downloads a remote selection into a local folder that the user picks. The walk lists each remote
 * folder, Admit filters its entries and notes their sizes, and DownloadNext fetches one file
 * through a FileDownload. Local folders are made only when a file needs them, and the same
 * ExistsJudge answers for folders and files throughout, so a choice made once holds for the rest
 * of the run. Remote paths turn into local ones by swapping the start folder for the target
 * folder.
 */
#include "core/DownloadWalker.h"

#include "components/KReg.h"
#include "core/FileDownload.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"

void DownloadWalker::Download(Session& session, const TKReg& settings, RemoteEntries selection)
{
    if (!session.MayStartOnline())
        return;
    Batch batch(session, Op::Download);
    if (!HoldsRealEntries(selection)) {
        selection = session.Folder.List.Rows();
        if (!HoldsRealEntries(selection)) {
            const std::string& folder = session.Folder.CurrentRemoteDir();
            session.Logbook.AddLog(folder.empty()
                                       ? "$Nothing to download: the entries of the server's folder are not known"
                                       : "$Nothing to download: the list shows no entries of " + folder);
            return;
        }
        if (!session.User.Confirm({session.Lang.LangText(Text::DownloadAllQuestion)}))
            return;
    }
    const std::string lastFolder = settings.Pop("LastDwlFolder");
    const auto target = session.User.AskDownloadFolder(lastFolder.empty() ? HomeFolder() : lastFolder);
    if (!target || target->empty())
        return;
    // Stored only after a real choice, so a cancelled dialog leaves the remembered folder alone.
    settings.Push("LastDwlFolder", *target);

    // The questions come first: the server is asked where it is only once the download runs, so that a break there
    // is taken up like one at any later command.
    batch.Begin();
    session.Ftp.SendType(true);
    if (!batch.FindStartFolder())
        return;
    DownloadWalker walker(session, batch, *target);
    walker.Walk(selection);
    // Once the download says that it is done, no older copy of a file that it replaced is left beside it.
    session.Removal.Finish();
    for (const TFileRemover::LeftCopy& left : session.Removal.TakeLeftCopies())
        session.Logbook.AddLog("Left " + left.Target + " as it is: it has changed since a copy over it stopped; " +
                               "the copy's content is in " + left.Part);
    walker.ReportCompletedFolders();
    session.Progress.Reset();
    batch.ReturnToStart();
}

DownloadWalker::DownloadWalker(Session& session, Batch& batch, const std::string& targetDir)
    : TreeWalker(session, batch, Arrival::FollowsLinks),
      DownloadTargetDir(JoinPath(targetDir, "")),
      Judge(session, false)
{}

RemoteEntries DownloadWalker::Admit(RemoteEntries entries)
{
    // Links are not followed: one may lead out of the tree, or round in a circle.
    std::erase_if(entries, [this](const RemoteEntry& entry) {
        if (entry.IsLink())
            Link.Logbook.AddLog("Skipped " + entry.Name);
        return entry.IsLink();
    });
    // Names are unique only within one folder, so sizes from the folder listed before must not
    // survive into this one.
    ListedSizes.clear();
    for (const RemoteEntry& entry : entries)
        ListedSizes[entry.Name] = entry.Size();
    return WithoutUnsafeNames(std::move(entries), LocalNameFault);
}

bool DownloadWalker::DownloadNext(const std::string& name)
{
    Link.Progress.Reset();
    const std::string folder = RemoteToLocalPath(WalkDir);
    const std::string localName = Link.Opts.LowerCaseOnDownload() ? LowerCase(name) : name;
    // Made outside the step, so that what has arrived and what the user has decided outlast a
    // repeated attempt.
    FileDownload download(Link, Run, name, folder + localName, ListedSizes[name]);

    const auto step = [&] {
        // Measure asks for the size by bare name and so needs the right folder; Decide in turn
        // needs the size for its question and its verdict.
        if (!EnsureInWalkDir() || !download.Measure())
            return Attempt::Failed;
        // The folder is judged first, so a file in a skipped folder raises no question of its own.
        // A cancelled question also ends up as not wanted, which is why a stop is tested before
        // the file is logged as skipped.
        const bool wanted = PrepareLocalFolder(folder) == FolderVerdict::Use && download.Decide(Judge);
        if (Run.Stopped())
            return Attempt::Failed;
        if (!wanted) {
            Link.Logbook.AddLog("Skipped " + name);
            return Attempt::Done;
        }
        // The session may have left the folder while a question was open. A repeat then goes back
        // there, and Decide keeps its earlier choice without asking again.
        return Run.IsIn(WalkDir) ? download.DownloadFile() : Attempt::Repeat;
    };
    return Run.Try(JoinPath(WalkDir, name), step, [&] { return download.GotFurther(); });
}

FolderVerdict DownloadWalker::PrepareLocalFolder(const std::string& folder)
{
    if (Judge.IsSkippedDir(folder))
        return FolderVerdict::Skip;
    // Walks the levels below the target from the top down. With the target "/home/a/" and the
    // folder "/home/a/b/c/", it looks at "/home/a/b/" and then "/home/a/b/c/". The target itself
    // is never asked about.
    for (auto slash = folder.find('/', DownloadTargetDir.size()); slash != folder.npos;
         slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash + 1);
        if (Judge.IsAcceptedDir(level))
            continue;
        if (!LocalFolderExists(level)) {
            ForceLocalDirectories(level); // should it fail, so will the files, each with its reason
            // Without this, the next file would find the folder in place and ask about one that
            // the run itself has made.
            Judge.Accept(level);
        } else if (const FolderVerdict verdict = Judge.JudgeFolder(level, level); verdict != FolderVerdict::Use) {
            return verdict;
        }
    }
    return FolderVerdict::Use;
}

// With the start folder "/pub" and the target "/tmp/d/", "/pub/x" becomes "/tmp/d/x/". The folder
// must lie at or below the start folder, since the prefix is cut by length and not compared.
std::string DownloadWalker::RemoteToLocalPath(const std::string& remoteFolder) const
{
    return DownloadTargetDir + JoinPath(remoteFolder, "").substr(JoinPath(Run.StartRemoteDir(), "").size());
}

// Empties DirStack from the top; folders that are not complete are dropped without a line.
void DownloadWalker::ReportCompletedFolders()
{
    while (!DirStack.IsEmpty() && !Run.Stopped()) {
        if (const std::string path = DirStack.Pop(); IsComplete(path))
            Link.Logbook.AddLog("Download completed (" + path + ")");
    }
}
