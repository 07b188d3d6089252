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
    Batch batch(session);
    if (!HoldsRealEntries(selection)) {
        selection = session.Folder.List.Rows();
        if (!session.User.Confirm({session.Lang.LangText(Text::DownloadAllQuestion)}))
            return;
    }
    if (!batch.FindStartFolder())
        return;

    const std::string lastFolder = settings.Pop("LastDwlFolder");
    const auto target = session.User.AskDownloadFolder(lastFolder.empty() ? HomeFolder() : lastFolder);
    if (!target || target->empty())
        return;
    settings.Push("LastDwlFolder", *target);

    batch.Begin(Op::Download);
    session.Ftp.SendType(true);
    DownloadWalker walker(session, batch, *target);
    walker.Walk(selection);
    walker.ReportCompletedFolders();
    session.Progress.Reset();
    batch.ReturnToStart();
}

DownloadWalker::DownloadWalker(Session& session, Batch& batch, const std::string& targetDir)
    : TreeWalker(session, batch), DownloadTargetDir(JoinPath(targetDir, "")), Rules(session, false)
{}

RemoteEntries DownloadWalker::Admit(RemoteEntries entries)
{
    ListedSizes.clear();
    for (const RemoteEntry& entry : entries)
        ListedSizes[entry.Name] = entry.Size();
    return WithoutUnsafeNames(std::move(entries), IsPlainLocalName);
}

bool DownloadWalker::DownloadNext(const std::string& name)
{
    const std::string folder = RemoteToLocalPath(WalkDir);
    switch (PrepareLocalFolder(folder)) {
    case FolderVerdict::Cancelled:
        return false;
    case FolderVerdict::Skip:
        Link.Logbook.AddLog("Skipped " + name);
        return true;
    case FolderVerdict::Use:
        break;
    }

    const std::string localName = Link.Opts.LowerCaseOnDownload() ? LowerCase(name) : name;
    FileDownload download(Link, Rules, name, folder + localName, ListedSizes[name]);
    return Run.Try(
        JoinPath(WalkDir, name), [&] { return EnsureInWalkDir() ? download.DownloadFile() : Attempt::Failed; },
        [&] { return download.GotFurther(); });
}

FolderVerdict DownloadWalker::PrepareLocalFolder(const std::string& folder)
{
    if (Rules.IsSkippedDir(folder))
        return FolderVerdict::Skip;
    for (auto slash = folder.find('/', DownloadTargetDir.size()); slash != folder.npos;
         slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash + 1);
        if (Rules.IsAcceptedDir(level))
            continue;
        if (!LocalFolderExists(level)) {
            ForceLocalDirectories(level); // should it fail, so will the files, each with its reason
            Rules.Accept(level);
        } else if (const FolderVerdict verdict = Rules.JudgeFolder(level, level); verdict != FolderVerdict::Use) {
            return verdict;
        }
    }
    return FolderVerdict::Use;
}

std::string DownloadWalker::RemoteToLocalPath(const std::string& remoteFolder) const
{
    return DownloadTargetDir + JoinPath(remoteFolder, "").substr(JoinPath(Run.StartRemoteDir(), "").size());
}

void DownloadWalker::ReportCompletedFolders()
{
    while (!DirStack.IsEmpty() && !Run.Stopped()) {
        if (const std::string path = DirStack.Pop(); IsComplete(path))
            Link.Logbook.AddLog("Download completed (" + path + ")");
    }
}
