#pragma once

#include "app/Program.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <gmock/gmock.h>

#include <list>

using Strings = std::vector<std::string>;

/// The whole program on an empty profile, with a server to talk to and a user who answers its questions.
class WindowFixture : public testing::Test
{
protected:
    static constexpr std::chrono::milliseconds Moment{10};

    WindowFixture();
    ~WindowFixture() override;

    /// Closes the running program first, if there is one.
    void Start(const Strings& paths = {}, ConnectionPauses pauses = {Moment, Moment, Moment},
               std::chrono::milliseconds fillerTurn = Pacer::TurnInterval);
    TForm1& Form() const { return App->Form1; }

    /// Replaces the stored connections, which at first are one to `Server`.
    void StoreConnection(StoredConnection connection, const std::string& password) const;
    /// Picks the stored connection in the manager, whatever comes of it.
    void PickConnection();
    /// Starts the program unless it runs, and returns with the folder on screen.
    void Connect();
    void AwaitConnected();
    void AwaitDisconnected();

    /// Chooses a menu item, and returns when its command has ended.
    void Run(const QString& item);
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    /// Lets the command run that was just asked for, and the user answer all that is scripted.
    void Settle();

    /// A command keeps the test waiting, so this is the way to act in its middle: `work` runs once, from a timer.
    void When(std::function<bool()> condition, std::function<void()> work);
    void WhenServerHolds(std::function<void()> work);

    /// Opens the options, clicks the boxes, types into the fields and presses OK.
    void SetOptions(const QStringList& boxes, const std::map<QString, std::string>& fields = {});

    FileListView& RemoteView() const { return Find<FileListView>(Form(), "ListView1"); }
    FileListView& QueueView() const { return Find<FileListView>(Form(), "ListBox1"); }
    std::string ShownFolder() const;
    std::string Panel(int index) const;
    bool IsEnabled(const QString& item) const { return Find<QAction>(Form(), item).isEnabled(); }
    Strings LogLinesWith(const std::string& part) const;

    FtpServer Server;
    const TempFolder Local;
    const ProgramSettings Settings;
    ScriptedUser User;
    std::unique_ptr<Program> App;

private:
    std::list<QTimer> Watchers;
};

/// The texts of one column, from the top.
Strings Shown(const FileListView& list, int column = 0);

/// With Ctrl, it adds to the selection.
void ClickRow(const FileListView& list, const std::string& name, Qt::KeyboardModifiers modifiers = {});
void DoubleClickRow(const FileListView& list, const std::string& name);

/// Throws, which ends the test, when the condition never holds.
void Await(const std::string& what, const std::function<bool()>& condition);
