/*
 * Deletes a remote selection in two passes: the walk deletes the files, and the folders left on
 * DirStack are removed afterwards, when they should be empty. The user is asked before the batch
 * begins, so a refusal leaves the server untouched. Each command to the server goes through the
 * batch, which can stop both passes.
 */
#include "core/DeleteWalker.h"

#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"

namespace {

QString DeleteQuestion(const Language& language, std::size_t count)
{
    const bool one = count == 1;
    return language.LangText(one ? Text::DeleteOneStart : Text::DeleteManyStart) + QString::number(count) +
           language.LangText(one ? Text::DeleteOneEnd : Text::DeleteManyEnd);
}

} // namespace

void DeleteWalker::Delete(Session& session, const RemoteEntries& selection)
{
    if (!HoldsRealEntries(selection) || !session.MayStartOnline())
        return;
    Batch batch(session, Op::Delete);
    // Nothing brings back what the server has deleted, so a key pressed by habit must not agree.
    if (!session.User.Confirm(
            {DeleteQuestion(session.Lang, selection.size()), BoxIcon::Question, BoxButtons::YesNoDefaultNo}))
        return;
    batch.Begin();
    if (!batch.FindStartFolder(false))
        return;

    DeleteWalker walker(session, batch);
    walker.Walk(selection);
    walker.RemoveFolders();
    batch.ReturnToStart();
}

RemoteEntries DeleteWalker::Admit(RemoteEntries entries)
{
    return WithoutUnsafeNames(std::move(entries), RemoteNameFault);
}

bool DeleteWalker::DeleteNext(const std::string& name)
{
    // The server gets the bare name, so every attempt first makes sure of the folder; elsewhere
    // the same name could be another file. Only a lost connection or a folder that cannot be
    // entered counts as failed.
    return Run.Try(JoinPath(WalkDir, name), [&] {
        if (!EnsureInWalkDir())
            return Attempt::Failed;
        Link.Logbook.AddLog("Delete " + name);
        // A refusal stands in the log, and the walk goes on.
        return Link.Ftp.Dele(name) || Link.Ftp.IsOpen() ? Attempt::Done : Attempt::Failed;
    });
}

void DeleteWalker::RemoveFolders()
{
    while (!DirStack.IsEmpty() && !Run.Stopped()) {
        const std::string path = DirStack.Pop();
        // The result of Rmd is not used: a folder that the server refuses to remove does not keep
        // the loop from the next one.
        Run.RunOnce("folder " + path, [&] {
            Link.Logbook.AddLog("Remove " + path);
            Link.Ftp.Rmd(path);
        });
    }
}
