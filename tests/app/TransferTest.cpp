/*
 * Carries files both ways between a local folder and an FTP server and compares the trees and
 * contents at the end. Tests that take a parameter run against real servers; the others script a
 * server that stalls, cuts or refuses at a chosen command. Answers to dialogs are laid ready in
 * the order in which the dialogs appear, and then the command is run. Further tests edit a remote
 * file through a small shell script, and disturb uploads and downloads by a cancel, a lost
 * connection, a new sort order, more files or the closing of the window.
 */
#include "app/StatusDisplay.h"
#include "core/HandOff.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/RealServers.h"

#include <QLabel>
#include <QProgressBar>

#include <filesystem>

using namespace testing;
namespace fs = std::filesystem;

namespace {

// Takes the folder dialog as it opens, so downloads land in the folder that it proposes, which the
// tests look for under Local.
void AcceptFolder(QWidget& dialog)
{
    Click(dialog, "BitBtn1");
}

// Returns a handler that runs later, when the dialog appears, so it captures its arguments by
// value. With `forAll` the answer holds for the files still to come as well.
auto Choose(const QString& button, bool forAll = false)
{
    return [=](QWidget& dialog) {
        Click(dialog, button);
        if (forAll)
            Click(dialog, "CheckBox1");
        Click(dialog, "Button1");
    };
}

class WithRealServer : public WindowFixture, public WithParamInterface<FtpServerKind>
{
protected:
    // Real is a member and so is already constructed when this body runs; its port and account can
    // be stored here.
    WithRealServer()
    {
        StoreConnection({"Real", "127.0.0.1", Real.Home(), Real.User(), "", Real.Port()}, Real.Password());
    }

    /// Moves the tree in one direction onto a target that holds `existing`, and returns what it holds then.
    FileTree Transfer(bool upload, const FileTree& tree, const FileTree& existing, const std::function<void()>& answers)
    {
        const std::string source = (upload ? Local : Real.Root()) / "site";
        const std::string target = (upload ? Real.Root() : Local) / "site";
        // Both sides are wiped and filled anew, so one test can call this again and again without
        // traces of the run before.
        for (const auto& [folder, content] : {std::pair(source, tree), std::pair(target, existing)}) {
            std::filesystem::remove_all(folder);
            PutTree(folder, content);
        }
        if (upload) {
            User.Chooses(source);
            Run("Ordnerhinzufgen1");
        } else {
            // The folder was just made behind the program's back, so the list must be refreshed
            // before its row can be clicked.
            Run("Aktualisieren1");
            ClickRow(RemoteView(), "site");
            User.Works("Form6", AcceptFolder);
        }
        // Called after the folder dialog has been provided for, because the questions about
        // existing files come later than that dialog.
        answers();
        Run(upload ? "ToolButton6" : "ToolButton7");
        return TreeContent(target);
    }

    const RealFtpServer Real{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, WithRealServer, Values(FtpServerKind::Vsftpd, FtpServerKind::Pyftpdlib),
                         [](const auto& info) { return NameOf(info.param); });

TEST_P(WithRealServer, ATreeGoesUpIsCountedComesDownAndIsDeleted)
{
    // The mixed line ends would show any text conversion. The other entries bring an empty file, a
    // name with a space and letters beyond ASCII, and folders inside folders.
    const FileTree tree = {{"index.html", "one\r\ntwo\n"},
                           {"empty", ""},
                           {"my pictures/Größe.bin", RandomBytes(300 * 1024)},
                           {"my pictures/deep/er/x", "x"}};
    // Must survive the delete at the end, which takes "site" alone.
    PutFile(Real.Root() / "bystander", "stays");
    Connect();
    EXPECT_EQ(Transfer(true, tree, {}, [] {}), tree);
    EXPECT_THAT(Shown(QueueView()), IsEmpty());

    ClickRow(RemoteView(), "site");
    Run("Eigenschaften1");
    const QWidget& information = App->Forms.Form7;
    Click(information, "SpeedButton1");
    // There are four files, and four folders when "site" itself is counted. The sizes add up to
    // 307200 + 9 + 1 = 307210 bytes, shown as 300.0 KB.
    EXPECT_EQ(Find<QLabel>(information, "Label7").text(), "4");
    EXPECT_EQ(Find<QLabel>(information, "Label9").text(), "4");
    EXPECT_EQ(Find<QLabel>(information, "Label10").text(), "300.0 KB");

    // Removed so that the download has to bring back every file.
    std::filesystem::remove_all(Local / "site");
    ClickRow(RemoteView(), "site");
    User.Works("Form6", AcceptFolder);
    Run("Herunterladen1");
    EXPECT_EQ(TreeContent(Local / "site"), tree);

    ClickRow(RemoteView(), "site");
    User.Answers("delete 1 Object?", QMessageBox::Yes);
    Run("Lschen1");
    EXPECT_THAT(Shown(RemoteView()), AllOf(Contains("bystander"), Not(Contains("site"))));
}

TEST_P(WithRealServer, EachExistsRuleInBothDirections)
{
    // "longer" differs from its old version in size (8 bytes against 3), while "same" has 3 bytes
    // in both. That is what separates "RadioButton4", which replaces the first and leaves the
    // second, from "RadioButton2", which replaces both.
    const FileTree tree = {{"longer", "NEW-MORE"}, {"same", "NEW"}};
    const FileTree existing = {{"longer", "old"}, {"same", "old"}};
    Connect();
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        // A file that is no start of the other is not completed from it, nor replaced, in either direction.
        const std::pair<QString, FileTree> rules[] = {
            {"RadioButton1", existing},
            {"RadioButton2", tree},
            {"RadioButton3", existing},
            {"RadioButton4", {{"longer", "NEW-MORE"}, {"same", "old"}}},
        };
        for (const auto& rule : rules) {
            const auto answers = [&] {
                // The first answer, "RadioButton5", settles nothing for its file: the rule given
                // with the second one is expected to hold for both files.
                User.Works("Form3", Choose("RadioButton5")).Works("Form3", Choose(rule.first, true));
            };
            EXPECT_EQ(Transfer(upload, tree, existing, answers), rule.second) << rule.first.toStdString();
        }
        // A single answer is provided here, and it leaves both files as they were.
        EXPECT_EQ(Transfer(upload, tree, existing, [&] { User.Works("Form3", Choose("RadioButton6")); }), existing);
    }
}

/// An editor that adds " edited" to its file.
class Editing : public WindowFixture
{
protected:
    Editing()
    {
        // The script appends to the file it is given and then creates a marker named after itself,
        // "my editor is done". The && puts the marker after the append, so whoever sees it finds
        // the edit complete.
        PutFile(Editor, "#!/bin/sh\nprintf ' edited' >>\"$1\" && touch \"$0 is done\"\n");
        fs::permissions(Editor, fs::perms::owner_all);
        Settings.Push("editor", Editor);
    }

    /// Edits the row's file, and gives the answer once the editor is done and `meanwhile` has run.
    void Edit(
        const std::string& row, bool upload, const std::function<void()>& meanwhile = [] {})
    {
        ClickRow(RemoteView(), row);
        User.Answers("Now you can edit the file").Works("", [=, this](QWidget& question) {
            // fs::remove returns true once there was a marker to remove, so this waits for the
            // editor and clears the marker for the next edit in one step.
            Await("the editor", [&] { return fs::remove(Editor + " is done"); });
            // Runs between the end of the edit and the answer, which is the moment when a change
            // on the server has to be noticed.
            meanwhile();
            Click(*static_cast<QMessageBox&>(question).button(upload ? QMessageBox::Yes : QMessageBox::No));
        });
        Run("Bearbeiten1");
    }

    /// What the copy holds that the log names as kept since a change on the server. The copy is removed and the log
    /// cleared.
    std::string TakeKeptCopy()
    {
        const Strings lines = LogLinesWith("has changed on the server since it was fetched");
        // Without exactly one such line there is no path to take, and the empty result fails the
        // caller's comparison.
        if (lines.size() != 1)
            return {};
        const std::string marker = " kept in ";
        // Takes what follows the last " kept in ", so a file name that contains these words does
        // no harm.
        std::string copy = lines.front().substr(lines.front().rfind(marker) + marker.size());
        copy.pop_back(); // the full stop that ends every line of the log
        const std::string content = FileContent(copy);
        // Removes the whole folder around the copy, which therefore has to be a folder made for
        // that copy.
        fs::remove_all(fs::path(copy).parent_path());
        App->Link.Logbook.Clear();
        return content;
    }

    // The space in the name requires the program to start the editor without splitting its path.
    const std::string Editor = Local / "my editor";
};

class EditingOnARealServer : public Editing, public WithParamInterface<FtpServerKind>
{
protected:
    EditingOnARealServer()
    {
        StoreConnection({"Real", "127.0.0.1", Real.Home(), Real.User(), "", Real.Port()}, Real.Password());
    }

    const RealFtpServer Real{GetParam()};
};

// Runs with every kind in AllFtpServerKinds, whereas the tree tests above name two.
INSTANTIATE_TEST_SUITE_P(, EditingOnARealServer, ValuesIn(AllFtpServerKinds),
                         [](const auto& info) { return NameOf(info.param); });

TEST_P(EditingOnARealServer, AnEditedFileGoesBackOnlyOnYes)
{
    // A shell would split this name at the space and expand "$note", so the editor gets the file
    // just when the name is passed on whole.
    PutFile(Real.Root() / "a $note.txt", "text");
    Connect();
    // "No" comes first, so the file still holds "text" when the second round edits it.
    for (const bool upload : {false, true}) {
        Edit("a $note.txt", upload);
        EXPECT_EQ(FileContent(Real.Root() / "a $note.txt"), upload ? "text edited" : "text");
    }
}

TEST_P(EditingOnARealServer, AnEditGoesBackOnlyOverTheFileThatItFetched)
{
    const std::string notes = Real.Root() / "notes.txt";
    PutFile(notes, "text");
    Connect();
    // Someone else's change of another size, one of the same size that only the time tells, and a removal.
    for (const std::optional<std::string>& change : {std::optional<std::string>("text and more"), {"TEXT"}, {}}) {
        SCOPED_TRACE(change.value_or("removed"));
        PutFile(notes, "text");
        // Sets the time an hour back before the fetch. The change to "TEXT" has the same four
        // bytes, and without this it could fall within the same second and look unchanged.
        fs::last_write_time(notes, fs::last_write_time(notes) - std::chrono::hours(1));
        Run("Aktualisieren1");
        Edit("notes.txt", true, [&] {
            if (change)
                PutFile(notes, *change);
            else
                fs::remove(notes);
        });
        // An empty optional stands for the removed file, which must not reappear through the
        // upload.
        EXPECT_EQ(fs::exists(notes) ? std::optional(FileContent(notes)) : std::nullopt, change);
        EXPECT_THAT(LogLinesWith("RETR "), SizeIs(1)); // size and time tell it, with no second look at the bytes
        // This also clears the log, so the next round counts its RETR lines from zero.
        EXPECT_EQ(TakeKeptCopy(), "text edited");
    }
}

TEST_F(Editing, WhereTheServerTellsNeitherSizeNorTimeItsBytesAreCompared)
{
    const std::string notes = Server.Root() / "notes.txt";
    PutFile(notes, "text");
    // With both commands refused, the program has just the content to go by. "TEXT" and "text" are
    // equally long, so a comparison of lengths would miss the change.
    Server.On("SIZE", {.Reply = "502 Not here."});
    Server.On("MDTM", {.Reply = "502 Not here."});
    Connect();
    Edit("notes.txt", true, [&] { PutFile(notes, "TEXT"); });
    EXPECT_EQ(FileContent(notes), "TEXT");
    EXPECT_EQ(TakeKeptCopy(), "text edited");

    Edit("notes.txt", true);
    EXPECT_EQ(FileContent(notes), "TEXT edited");
    // Each of the two edits fetches the file twice, once for the editor and once to compare it
    // before the upload.
    EXPECT_THAT(Server.Commands("RETR"), SizeIs(4));
}

/// Three files wait in the queue, and the window is connected.
class Uploading : public WindowFixture
{
protected:
    void SetUp() override
    {
        // The files are queued as a, b, c, and the tests rely on "a" being sent first. With its
        // 100,000 bytes, "b" is still in progress when the server stalls or cuts after 1000.
        PutTree(Local.Path(), Files);
        Start({Local / "a", Local / "b", Local / "c"});
        Connect();
    }

    // Also the expected state of the server after a full run, and not const because one test adds
    // a fourth file.
    FileTree Files = {{"a", "first"}, {"b", RandomBytes(100'000)}, {"c", "last"}};
};

TEST_F(Uploading, TheCountDownTakesThePreselectedAnswer)
{
    PutFile(Server.Root() / "b", "old");
    Run("Verbindungbeenden1");
    SetOptions({"CheckBox3", "RadioButton11"}, {{"Edit6", "1"}});
    Connect();
    // The handler does nothing, so the dialog stays until its count-down answers. The old "b" is
    // replaced in the end.
    User.Works("Form3", [](QWidget&) {});
    Run("Upload1");
    EXPECT_THAT(User.Seen.back().Title.toStdString(), StartsWith("Automatic Selection in "));
    EXPECT_EQ(TreeContent(Server.Root().Path()), Files);
}

TEST_F(Uploading, CancelKeepsTheRestQueuedAndReconnects)
{
    // "a" is complete by then and leaves the queue, while "b" and "c" stay in it after the cancel.
    Server.Once("STOR b", {.StallAfter = 1000});
    WhenServerHolds([&] { Press(Form(), Qt::Key_Z, Qt::ControlModifier); });
    Run("Upload1");
    AwaitConnected();
    EXPECT_THAT(LogLinesWith("canceled"), ElementsAre("Upload canceled by user."));
    EXPECT_THAT(Shown(QueueView()), ElementsAre("b", "c"));

    // The 1000 bytes already sent now raise the question about an existing file. Cancelling there
    // has to keep the queue too, before the third run replaces the partial file.
    User.Works("Form3", [](QWidget& dialog) { Click(dialog, "Button2"); });
    Run("Upload1");
    AwaitConnected();
    EXPECT_THAT(Shown(QueueView()), ElementsAre("b", "c"));

    User.Works("Form3", Choose("RadioButton2"));
    Run("Upload1");
    EXPECT_EQ(TreeContent(Server.Root().Path()), Files);
}

TEST_F(Uploading, ALostConnectionIsTakenUpAgain)
{
    // No answer is laid ready here: the run has to reconnect and finish "b" and "c" without
    // asking.
    Server.Once("STOR b", {.CutAfter = 1000});
    Run("Upload1");
    EXPECT_EQ(TreeContent(Server.Root().Path()), Files);
    EXPECT_THAT(Shown(QueueView()), IsEmpty());
    AwaitConnected();
}

TEST_F(Uploading, SortingMeanwhileLosesNoEntry)
{
    Server.Once("STOR a", {.Hold = true});
    // While "a" is being sent, the sort turns the queue into c, b, a. The finished entry must be
    // found again at its new place, or another would be dropped in its stead.
    WhenServerHolds([&] {
        Run("Absteigend1");
        Run("nachDateiname3");
        Server.Release();
    });
    Run("Upload1");
    EXPECT_THAT(Server.Commands("STOR"), ElementsAre("STOR a", "STOR c", "STOR b"));
    EXPECT_THAT(Shown(QueueView()), IsEmpty());
}

TEST_F(Uploading, PathsOfALaterStartJoinTheRunWhileTheirBoxStands)
{
    // Puts "d" on the disk and into the expected tree at once.
    PutFile(Local / "d", Files["d"] = "late");
    Server.Once("STOR b", {.Hold = true});
    WhenServerHolds([&] { HandOver({Local / "d"}); });
    // The handler provides itself again for as long as the run is busy, so the box stays open
    // while the upload goes on beneath it, and is answered afterwards. It refers to itself, hence
    // the named std::function, which has to outlive the run.
    const std::function<void(QWidget&)> leaveOpen = [&](QWidget&) {
        Server.Release();
        if (App->Link.State.Busy())
            User.Works("", leaveOpen);
        else
            User.Answers("1 File(s) successfully added to Queue.");
    };
    User.Works("", leaveOpen);
    Run("Upload1");
    EXPECT_EQ(TreeContent(Server.Root().Path()), Files);
}

TEST_F(Uploading, ClosingMeanwhileEndsTheRunForGood)
{
    Server.Once("STOR b", {.StallAfter = 1000});
    WhenServerHolds([&] { Trigger(Form(), "Programmbeenden1"); });
    User.Answers("close the current FTP-Connection", QMessageBox::Yes);
    Run("Upload1");
    EXPECT_FALSE(Form().isVisible());
    EXPECT_THAT(Server.Commands("STOR"), ElementsAre("STOR a", "STOR b"));
    // Expected to time out: for 20 moments no second connection may appear.
    EXPECT_FALSE(WaitUntil([&] { return Server.ConnectionsAccepted() > 1; }, 20 * Moment));
}

using Downloading = WindowFixture;

TEST_F(Downloading, ANameThatNoLocalFileIsGivenIsPassedOverWithTheReason)
{
    // Two of the names cannot be used for a local file, and the third shows that the download goes
    // on past them.
    PutTree(Server.Root() / "d", {{"x\\y.txt", "x"}, {"c:z", "z"}, {"plain", "p"}});
    Connect();
    ClickRow(RemoteView(), "d");
    User.Works("Form6", AcceptFolder);
    Run("Herunterladen1");
    EXPECT_EQ(TreeContent(Local / "d"), (FileTree{{"plain", "p"}}));
    EXPECT_THAT(LogLinesWith("Skipped "),
                UnorderedElementsAre("Skipped x\\y.txt (no local file is given a name with a backslash).",
                                     "Skipped c:z (no local file is given a name that begins with a drive)."));
}

TEST_F(Downloading, TheCountsPanelTellsOfTheListsAsTheyAre)
{
    PutFile(Server.Root() / "d/f", "12345");
    PutFile(Local / "queued", "");
    Start({Local / "queued"});
    SetOptions({"CheckBox7"}); // connects at the next start
    Connect();
    const auto counts = [this] { return Panel(StatusDisplay::CountsPanel); };
    ClickRow(RemoteView(), "d");
    // A folder counts as one object of 0 bytes, although it holds a file of 5.
    EXPECT_EQ(counts(), "1 Objects selected  ( 0 Bytes )");
    User.Works("Form6", AcceptFolder);
    Run("Herunterladen1");
    EXPECT_THAT(RemoteView().SelectedRows(), IsEmpty());
    EXPECT_EQ(counts(), "0 Objects selected  ( 0 Bytes )");

    // A listing that selects nothing has nothing to say over the queue's count.
    Run("Verbindungbeenden1");
    AwaitDisconnected();
    // There is no call to Connect this time, since the option set above makes the start do it.
    Start({Local / "queued"});
    AwaitConnected();
    Await("the listing", [this] { return !Shown(RemoteView()).empty(); });
    EXPECT_EQ(counts(), "1 Files in Queue");
}

TEST_F(Downloading, ProgressShowsUntilTheCancel)
{
    PutFile(Server.Root() / "big", RandomBytes(4'000'000));
    // Slows the download down, so that it is still running when the callback looks at the window.
    Server.Once("RETR", {.Trickle = Moment});
    Connect();
    const auto& gauge = Find<QProgressBar>(Form(), "CGauge1");
    When([&] { return gauge.value() > 0 && Panel(StatusDisplay::SpeedPanel).ends_with(" KB/s"); },
         [&] {
             // The title may follow the gauge a little later. It then reads, for example, " - 12%
             // ( 480000 of 4000000 Bytes )" after the program's name.
             Await("the title", [&] { return Form().windowTitle() != MsgTitle; });
             EXPECT_THAT(Form().windowTitle().toStdString(),
                         MatchesRegex(MsgTitle + std::string(R"( - [0-9]+%  \( [0-9]+ of 4000000 Bytes \))")));
             EXPECT_EQ(Panel(StatusDisplay::OperationPanel), "Download");
             EXPECT_THAT(Panel(StatusDisplay::TimeLeftPanel), MatchesRegex("00:..:.."));
             Trigger(Form(), "ToolButton8");
         });
    User.Answers("Download ALL Files", QMessageBox::Yes).Works("Form6", AcceptFolder);
    PressKey(Qt::Key_D, Qt::ControlModifier);

    // The cancel costs the connection, and the program opens a new one by itself; then title,
    // gauge and speed must be back at rest.
    AwaitConnected();
    EXPECT_EQ(Form().windowTitle(), MsgTitle);
    EXPECT_TRUE(WaitUntil([&] { return gauge.value() == 0 && Panel(StatusDisplay::SpeedPanel).empty(); }));
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("big"));
}

} // namespace
