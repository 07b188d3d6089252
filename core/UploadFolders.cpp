#include "core/UploadFolders.h"

#include "core/Batch.h"
#include "core/LocalFiles.h"
#include "core/Session.h"

namespace {

/// The user may have typed either kind of slash.
std::vector<std::string> FolderNames(const std::string& relativeFolder)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start < relativeFolder.size();) {
        const auto end = std::min(relativeFolder.find_first_of("\\/", start), relativeFolder.size());
        if (std::string name = relativeFolder.substr(start, end - start); !name.empty() && name != ".")
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

std::string JoinedWithSlashes(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& name : names)
        path += (path.empty() ? "" : "/") + name;
    return path;
}

} // namespace

UploadFolders::UploadFolders(Session& session, Batch& batch, ExistsJudge& judge)
    : Link(session), Run(batch), Judge(judge), StartKey(JoinPath(batch.StartRemoteDir(), ""))
{}

UploadFolders::Target UploadFolders::Prepare(const std::string& relativeFolder)
{
    const std::vector<std::string> names = FolderNames(relativeFolder);
    Target target = {Open(StartKey), StartKey};
    for (const std::string& name : names) {
        if (target.State != Outcome::Ready)
            break;
        const std::string parentKey = target.Key;
        target.Key += name + '/';

        if (Judge.IsSkippedDir(target.Key)) {
            Link.Logbook.AddLog("Skipped Directory : " + JoinedWithSlashes(names));
            return {Outcome::Skipped, target.Key};
        }
        const std::string shownPath = target.Key.substr(StartKey.size(), target.Key.size() - StartKey.size() - 1);
        switch (Judge.IsAcceptedDir(target.Key) ? FolderVerdict::Use : JudgeLevel(parentKey, name, shownPath)) {
        case FolderVerdict::Use:
            target.State = Open(target.Key);
            break;
        case FolderVerdict::Skip:
            target.State = Outcome::Skipped;
            break;
        case FolderVerdict::Cancelled:
            target.State = Outcome::Failed;
            break;
        }
    }
    return target;
}

bool UploadFolders::Enter(const std::string& key)
{
    if (key == LastUploadDir)
        return Run.IsIn(key) || Run.Enter(key, Arrival::FollowsLinks);

    if (!Run.IsIn(key)) {
        if (key != StartKey)
            Link.Ftp.Mkd(key); // refused when it exists; the CWD tells
        if (!Run.ChangeDir(key))
            return false;
    }
    const ListingResult listing = Link.Folder.RefreshRemoteList();
    if (Run.IsCancelled())
        Link.Logbook.AddLog("$Process Canceled By User");
    if (!listing.Located || !Run.ConfirmArrival(key, Arrival::FollowsLinks))
        return false;
    LastUploadDir = key;
    FolderIndex& index = Indexes[key];
    if (listing.Listed)
        index.TakeListing(Link.Folder.List.Rows(), !listing.Partial);
    return true;
}

bool UploadFolders::Relist(const std::string& key)
{
    const ListingResult listing = Link.Folder.RefreshRemoteList();
    if (listing)
        IndexOf(key).TakeListing(Link.Folder.List.Rows(), !listing.Partial);
    return listing && !listing.Partial;
}

UploadFolders::Outcome UploadFolders::Open(const std::string& key)
{
    if (Indexes.contains(key))
        return Outcome::Ready;
    if (!FailedDirs.contains(key) &&
        Run.Try("folder " + key, [&] { return Enter(key) ? Attempt::Done : Attempt::Failed; }))
        return Outcome::Ready;
    FailedDirs.insert(key);
    return Outcome::Failed;
}

FolderVerdict UploadFolders::JudgeLevel(const std::string& parentKey, const std::string& name,
                                        const std::string& shownPath)
{
    const std::string key = parentKey + name + '/';
    const FolderIndex& parent = IndexOf(parentKey);
    bool exists = parent.Find(name) != nullptr;
    // A folder that the listing leaves out is found by entering it.
    if (!exists && (!parent.IsComplete() || FolderIndex::MayLeaveOut(name)))
        Run.RunOnce("folder " + key, [&] { exists = Run.ChangeDir(key); });
    if (Run.Stopped())
        return FolderVerdict::Cancelled;
    if (exists)
        return Judge.JudgeFolder(key, shownPath);
    Judge.Accept(key);
    return FolderVerdict::Use;
}
