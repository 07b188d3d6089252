/*
 * Joins a client link, a queue and a scripted user so that tests can drive the upload engine and
 * the walkers against a server. A test connects first, because downloads and deletions act on rows
 * picked by name from the current listing. When a login, a listing or a name is missing, the
 * helpers throw with the log in the message.
 */
#include "tests/core/Rig.h"

#include "core/DeleteWalker.h"
#include "core/DownloadWalker.h"
#include "core/UploadEngine.h"

using namespace std::chrono_literals;

namespace {

// Returns its argument so that the constructor's initialiser list can set the name before Lang is
// built from the settings.
TKReg& Named(TKReg& settings)
{
    settings.Programmname = "Test";
    return settings;
}

StoredConnection Loopback(const std::string& port, const std::string& user, const std::string& scrambledPassword,
                          const std::string& folder)
{
    return {"test", "127.0.0.1", folder, user, scrambledPassword, port};
}

} // namespace

bool TestUser::Confirm(const Message&)
{
    Meanwhile();
    return true;
}

// Typed is read only after Meanwhile has run, so that hook can still supply the answer. With none
// left, the preset is accepted as it stands.
std::string TestUser::AskText(const QString&, const QString&, const std::string& preset)
{
    Presets.push_back(preset);
    Meanwhile();
    if (Typed.empty())
        return preset;
    std::string answer = Typed.front();
    Typed.pop_front();
    return answer;
}

// Without a FileAnswer the question is declined, for folders too, and the rules stay untouched.
// SkipsFolder is compared with the end of the name: "b" skips the folders "b" and "ab".
bool TestUser::AskExists(const ExistsQuestion& question, ExistsRules& rules)
{
    AskedAbout.push_back(question.ItemName);
    Meanwhile();
    if (!FileAnswer)
        return false;
    if (question.IsFolder) {
        rules.DirExistsAction = question.ItemName.ends_with(SkipsFolder) ? DirAction::Skip : DirAction::Use;
        rules.DirActionForAll = ForAll;
    } else {
        rules.FileExistsAction = *FileAnswer;
        rules.FileActionForAll = ForAll;
    }
    return true;
}

Rig::Rig() : Lang(Named(Settings)), Link(Lang, Opts, User, {0ms, 1ms, 0ms}), QueueTools(Link, Queue, Settings)
{
    User.DownloadFolder = Target.Path();
}

// Does not wait for the login, unlike Connect, so a test can act while it is under way.
void Rig::BeginConnect(const std::string& folder)
{
    Link.Connection.Connect(Loopback(Server.Port(), "user", Scrambler.Encode("secret"), folder), Scrambler);
}

void Rig::Connect(const std::string& folder)
{
    ConnectTo(Server.Port(), "user", "secret", folder);
    // Drops the login's own commands, so that a test sees only what it causes itself.
    Server.ClearCommands();
}

void Rig::ConnectTo(const std::string& port, const std::string& user, const std::string& password,
                    const std::string& folder)
{
    Link.Connection.Connect(Loopback(port, user, Scrambler.Encode(password), folder), Scrambler);
    if (!WaitUntil([this] { return Link.State.Connected && Link.Connection.IsUsable(); }))
        throw std::runtime_error("no login:\n" + LogText());
    // A login stands even where its listing fails, as when the server cannot open the data connection, and the login
    // of a reconnect after a listing that broke the connection lists nothing. Tests act on the rows, so an empty list
    // is taken again until a listing has come.
    for (int tries = 1; !HoldsRealEntries(Link.Folder.List.Rows()) && !Link.Folder.RefreshRemoteList(); ++tries) {
        // Reached only after a failed refresh, so the third failure in a row throws. A refresh
        // that succeeds ends the loop even if the folder is empty.
        if (tries == 3)
            throw std::runtime_error("no listing:\n" + LogText());
    }
}

void Rig::Enqueue(const std::string& name, const std::string& content, const std::string& relativeFolder)
{
    // The queue's length names a subfolder, so two queued files of one name do not overwrite each
    // other: "f" goes to 0/f, then to 1/f.
    const std::string path = Local / (std::to_string(Queue.Count()) + '/' + name);
    PutFile(path, content);
    Queue.AppendQueueEntries({QueueEntry::ForPath(path, relativeFolder)});
}

void Rig::Upload()
{
    UploadEngine::Upload(Link, Queue);
}

void Rig::Download(const Strings& names)
{
    DownloadWalker::Download(Link, Settings, Select(names));
}

void Rig::Delete(const Strings& names)
{
    DeleteWalker::Delete(Link, Select(names));
}

// Rows come in the order of the listing, not of the names. A name given twice throws like an
// unlisted one, since one row then stands against two names.
RemoteEntries Rig::Select(const Strings& names) const
{
    RemoteEntries rows = Link.Folder.List.Rows();
    std::erase_if(rows, [&](const RemoteEntry& row) { return std::ranges::count(names, row.Name) == 0; });
    if (rows.size() != names.size())
        throw std::runtime_error("not all of the names are listed:\n" + LogText());
    return rows;
}

void Rig::When(std::function<bool()> condition, std::function<void()> action)
{
    auto* timer = new QTimer(&Timers);
    QObject::connect(timer, &QTimer::timeout, [timer, condition = std::move(condition), action = std::move(action)] {
        if (!condition())
            return;
        // Stopped before the action, which may run an event loop of its own; a timer still ticking
        // there could start the action again.
        timer->stop();
        action();
    });
    timer->start(1);
}

void Rig::WhenHeld(std::function<void()> action)
{
    When([this] { return Server.IsHolding(); }, std::move(action));
}

Strings Rig::RowNames() const
{
    Strings names;
    for (const RemoteEntry& row : Link.Folder.List.Rows())
        names.push_back(row.Name);
    return names;
}

Strings Rig::QueuedNames() const
{
    Strings names;
    for (const QueueEntry& entry : Queue.Entries())
        names.push_back(entry.FileName);
    return names;
}

std::string Rig::LogText() const
{
    std::string text;
    // The "$" marks the program's own messages, so a test can tell them from other lines with the
    // same text.
    for (const LogLine& line : Link.Logbook.Lines())
        text += (line.Class == LogClass::ProgramMessage ? "$" : "") + line.Text + '\n';
    return text;
}

// Builds one line of a Unix-style listing: a folder of size 5 starts with "drwxr-xr-x 1 u g 5".
std::string ListLine(const std::string& name, bool isFolder, int size)
{
    return (isFolder ? "d" : "-") + ("rwxr-xr-x 1 u g " + std::to_string(size) + " Jan 01  2020 " + name + "\r\n");
}
