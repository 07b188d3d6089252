#include "core/UploadEngine.h"

#include "core/FileUpload.h"
#include "core/Session.h"

#include <QScopeGuard>

#include <filesystem>

void UploadEngine::Upload(Session& session, UploadQueue& queue)
{
    if (!session.MayStartOnline())
        return;
    Batch batch(session, Op::Upload);
    batch.Begin();
    session.Ftp.SendType(true);
    if (!batch.FindStartFolder())
        return;

    {
        const auto endRun = qScopeGuard([&queue] { queue.EndRun(); });
        UploadEngine engine(session, queue, batch);
        while (engine.UploadNext())
            batch.Breathe();
    }
    session.Progress.Reset();
    batch.ReturnToStart();
}

UploadEngine::UploadEngine(Session& session, UploadQueue& queue, Batch& batch)
    : Link(session), Queue(queue), Run(batch), Judge(session, true), Folders(session, batch, Judge)
{}

bool UploadEngine::UploadNext()
{
    const auto item = Queue.NextWaiting();
    if (!item || Run.Stopped())
        return false;
    // The last file's figures would otherwise stand through skips, folders and listings.
    Link.Progress.Reset();
    if (Settle(item->Entry))
        Queue.Finish(item->Key);
    else
        Queue.SetAside(item->Key);
    return true;
}

bool UploadEngine::Settle(const QueueEntry& entry)
{
    const std::string localPath = entry.FullPath();
    const UploadFolders::Target target = Folders.Prepare(entry.RelativeFolder);
    if (target.State == UploadFolders::Outcome::Skipped)
        return true;
    if (Run.Stopped())
        return false;
    if (target.State == UploadFolders::Outcome::Failed) {
        Link.Logbook.AddLog("$Given up: " + localPath + " (cannot enter " + target.Key + ")");
        return false;
    }
    // A file that is merely out of reach, behind a disk error or a missing right, must not leave the queue.
    std::error_code error;
    const auto status = std::filesystem::status(localPath, error);
    if (!std::filesystem::status_known(status)) {
        Link.Logbook.AddLog("$Given up: " + localPath + " (" + error.message() + ")");
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        Link.Logbook.AddLog("File Not Found " + localPath);
        return true;
    }

    FileUpload upload(Link, Run, Folders, Judge, target.Key, localPath);
    return Run.Try(
        localPath, [&] { return upload.UploadFile(); }, [&] { return upload.GotFurther(); });
}
