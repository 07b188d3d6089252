/*
 * Carries out the user's commands on the upload queue: adding and removing entries, changing their
 * relative folders, and saving or loading whole queues. Paths go in through a QueueFiller, while
 * Walks counts the walks under way so that handed-over paths wait their turn. Commands on selected
 * rows turn these into ids, put their questions and only then change the queue. Saved queues are
 * read afresh for each command, and a change is written back at once.
 */
#include "core/QueueCommands.h"

#include "components/KReg.h"
#include "core/HandOff.h"
#include "core/QueueFiller.h"
#include "core/SavedQueues.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "platform/Bytes.h"

#include <QScopedValueRollback>

namespace {

// "www" becomes "\www\", while an empty folder and "\" both give a single backslash.
std::string WithBackslashes(std::string folder)
{
    if (!folder.starts_with('\\'))
        folder.insert(0, 1, '\\');
    if (!folder.ends_with('\\'))
        folder += '\\';
    return folder;
}

std::string ReplaceAll(std::string text, const std::string& search, const std::string& replacement)
{
    // The search goes on behind the inserted text, so replacing "a" by "aa" ends. An empty search
    // text would match at every step without end; the caller rules it out.
    for (auto at = text.find(search); at != text.npos; at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
    return text;
}

} // namespace

QueueCommands::QueueCommands(Session& session, UploadQueue& queue, const TKReg& settings)
    : Link(session), Queue(queue), Settings(settings)
{}

void QueueCommands::AddPaths(const std::vector<std::string>& paths)
{
    // A count and not a flag, so that the end of an inner walk does not hide an outer one. The old
    // value returns on an exception too.
    const QScopedValueRollback walking(Walks, Walks + 1);
    QueueFiller(Queue, Link.Logbook, Link.Lang, Link.User, Link.FillerTurn).AddPaths(paths, PathsNotAdded());
}

void QueueCommands::AddDroppedPaths(const std::vector<std::string>& paths)
{
    const QScopedValueRollback walking(Walks, Walks + 1);
    QueueFiller(Queue, Link.Logbook, Link.Lang, Link.User, Link.FillerTurn)
        .AddPaths(paths, {Link.Lang.LangText(Text::DropFailed), BoxIcon::Warning, BoxButtons::OkCancel});
}

void QueueCommands::TakeHandedOverPaths()
{
    // The file stays for a later look, so that its paths follow all that the running walk adds, under a box of
    // their own.
    if (Walks > 0)
        return;
    const auto paths = TakeHandOff();
    if (!paths)
        return;
    // Lasts until the method returns, so a look that comes while the closing box is open leaves
    // the next hand-off alone.
    const QScopedValueRollback walking(Walks, Walks + 1);
    QueueFiller filler(Queue, Link.Logbook, Link.Lang, Link.User, Link.FillerTurn);
    if (filler.AddPaths(*paths, PathsNotAdded())) {
        Link.User.Tell({QString::number(filler.Added()) + Link.Lang.LangText(Text::PathsAdded), BoxIcon::Information,
                        BoxButtons::Ok});
    }
}

void QueueCommands::AskAndClear()
{
    if (Link.User.Confirm(
            {Link.Lang.LangText(Text::ClearQueueQuestion), BoxIcon::Question, BoxButtons::YesNo, ProductName}))
        Queue.Clear();
}

void QueueCommands::AskAndRemove(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    // Taken before the box opens, as row numbers may shift while it waits for an answer.
    const std::vector<UploadQueue::Id> ids = Queue.IdsAt(rows);
    const bool one = ids.size() == 1;
    if (Link.User.Confirm({Link.Lang.LangText(one ? Text::UnqueueOneStart : Text::UnqueueManyStart) +
                           QString::number(ids.size()) +
                           Link.Lang.LangText(one ? Text::UnqueueOneEnd : Text::UnqueueManyEnd)}))
        Queue.Remove(ids);
}

void QueueCommands::AskAndExchangeRelativeFolder(const std::vector<int>& rows)
{
    if (!Link.MayStart())
        return;
    // Held while the question is open, so that other commands over the connection are refused
    // until this one returns, whichever way it ends.
    const Operation operation(Link.State, Op::ChangeRelativePath);
    const auto ids = SelectedOrAll(rows);
    const std::string folder = Link.User.AskText(RelativeFolderCaption(rows, Text::ExchangePathEnd),
                                                 Link.Lang.LangText(Text::NewPathPrompt), "");
    // The old folder plays no part: all the chosen entries get the same new one.
    if (!folder.empty())
        Queue.ChangeRelativeFolders(ids, [&](const std::string&) { return WithBackslashes(folder); });
}

void QueueCommands::AskAndReplaceInRelativeFolder(const std::vector<int>& rows)
{
    if (!Link.MayStart())
        return;
    const Operation operation(Link.State, Op::ChangeRelativePath);
    const auto ids = SelectedOrAll(rows);
    const QString caption = RelativeFolderCaption(rows, Text::ReplaceInPathEnd);
    const std::string search = Link.User.AskText(caption, Link.Lang.LangText(Text::SearchTextPrompt), "");
    if (search.empty())
        return;
    const std::string replacement = Link.User.AskText(caption, Link.Lang.LangText(Text::ReplacementTextPrompt), "");
    // An empty answer ends the command here too, so it cannot be used to delete the search text.
    if (replacement.empty())
        return;
    // The outer backslashes are put back after the replacement, which may have hit them: with "\"
    // replaced by "-", "\a\" turns into "-a-" and is stored as "\-a-\".
    Queue.ChangeRelativeFolders(
        ids, [&](const std::string& folder) { return WithBackslashes(ReplaceAll(folder, search, replacement)); });
}

std::vector<std::string> QueueCommands::SavedQueueNames()
{
    // A store that cannot be read counts as one without queues here, whereas the commands that
    // save, load or delete let the exception through.
    try {
        return SavedQueues::Read().Names();
    } catch (const std::runtime_error&) {
        return {};
    }
}

void QueueCommands::AskAndSave()
{
    if (Queue.Count() == 0) {
        Link.User.Tell({Link.Lang.LangText(Text::EmptyQueueNotSaved), BoxIcon::Warning, BoxButtons::Ok});
        return;
    }
    const std::string name = Trim(
        Link.User.AskText(Link.Lang.LangText(Text::SaveQueueCaption), Link.Lang.LangText(Text::SaveQueuePrompt), ""));
    if (name.empty())
        return;
    // Read only after the question, so that a queue stored while the box was open is not
    // overwritten with an older state.
    SavedQueues saved = SavedQueues::Read();
    const std::string storedName = saved.Add(name, Queue.Entries());
    saved.Write();
    // Comes after Write, so an exception there keeps the setting from naming a queue that was not
    // stored. The name is the one that Add returned, not the one typed.
    Settings.Push("lastqueue", storedName);
}

void QueueCommands::LoadSaved(const std::string& storedName)
{
    // Read before the queue is cleared, so that an exception leaves the queue as it was. A name
    // that is not found still empties it, but leaves "lastqueue" alone.
    auto entries = SavedQueues::Read().Entries(storedName);
    Queue.Clear();
    if (!entries)
        return;
    Queue.AppendQueueEntries(std::move(*entries));
    Settings.Push("lastqueue", storedName);
}

void QueueCommands::DeleteSaved(const std::string& storedName)
{
    SavedQueues saved = SavedQueues::Read();
    saved.Remove(storedName);
    saved.Write();
}

Message QueueCommands::PathsNotAdded() const
{
    return {Link.Lang.LangText(Text::PathsNotAdded), BoxIcon::Warning, BoxButtons::Ok};
}

QString QueueCommands::RelativeFolderCaption(const std::vector<int>& rows, Text ending) const
{
    const QString scope = rows.empty() ? Link.Lang.LangText(Text::All) : QString::number(rows.size());
    return Link.Lang.LangText(Text::RelativePathStart) + scope + Link.Lang.LangText(ending);
}

// No selection means the whole queue as it stands now; entries added while a question is open are
// not among the ids.
std::vector<UploadQueue::Id> QueueCommands::SelectedOrAll(const std::vector<int>& rows) const
{
    return rows.empty() ? Queue.AllIds() : Queue.IdsAt(rows);
}
