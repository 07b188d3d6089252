/*
 * Counts what a remote selection holds by working through a stack of folder paths instead of
 * recursing. CountEntries() adds up rows and pushes the folders among them, and CountFolderStep()
 * pops one path, lists it and feeds its rows back to CountEntries(). This goes on until the stack
 * is empty or the batch has stopped. One set of figures grows throughout and is handed to the
 * caller's report between steps.
 */
#include "core/FolderCounter.h"

#include "core/Formats.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/TreeWalker.h"

#include <QScopeGuard>
#include <QTimer>

void FolderCounter::CountSelection(Session& session, const RemoteEntries& selection, const Report& report)
{
    if (!HoldsRealEntries(selection) || !session.MayStartOnline())
        return;
    Batch batch(session, Op::Count);
    batch.Begin();
    if (!batch.FindStartFolder())
        return;
    session.Connection.SetCountHome(batch.StartRemoteDir());
    // Clears the count home on each way out, the early return after a stop included.
    const auto homeForgotten = qScopeGuard([&session] { session.Connection.SetCountHome({}); });

    FolderCounter counter(session, batch);
    counter.Figures.StartFolder = batch.StartRemoteDir();
    counter.CountEntries(batch.StartRemoteDir(), selection);
    while (!counter.DirStack.IsEmpty() && !batch.Stopped()) {
        // Reporting before the step shows the selection's own files before any folder has been
        // listed.
        report(counter.Figures);
        counter.CountFolderStep();
    }
    // A stop during the last step can also leave the stack empty, and must not pass for a finished
    // count.
    if (batch.Stopped())
        return;
    counter.Figures.Done = true;
    report(counter.Figures);
    batch.ReturnToStart();
}

void FolderCounter::CountFolderStep()
{
    const std::string path = DirStack.Pop();
    // However its lines trickle, a listing that runs past its bound stops the count.
    QTimer bound;
    bound.setSingleShot(true);
    bound.callOnTimeout(
        [this, &path] { Link.Connection.StopCount("$Counting stopped: " + path + " was not listed in time"); });
    // The handler holds a reference to the path, which is declared before the timer and so
    // outlives it.
    bound.start(Link.Connection.CountListingBound());
    const bool listed = EnterAndList(Link, Run, path, Arrival::FollowsLinks).Listed;
    bound.stop();
    if (!listed)
        return;
    Figures.CurrentFolder = path;
    CountEntries(path, Link.Folder.List.Rows());
}

void FolderCounter::CountEntries(const std::string& folder, const RemoteEntries& entries)
{
    for (const RemoteEntry& entry : entries) {
        if (entry.IsParent() || entry.IsLink()) // links are not followed
            continue;
        if (!entry.IsFolder()) {
            ++Figures.CountFiles;
            // A size that is missing or negative adds 0 bytes, though the file still counts.
            Figures.CountBytes = AddSizes(Figures.CountBytes, entry.Size().value_or(0));
        } else if (const std::string fault = RemoteNameFault(entry.Name); fault.empty()) {
            // Counted when found, so a folder that later cannot be listed is still in the figures.
            ++Figures.CountFolders;
            DirStack.Push(JoinPath(folder, entry.Name));
        } else {
            Link.Logbook.AddLog("Skipped " + entry.Name + " (" + fault + ")");
        }
    }
}
