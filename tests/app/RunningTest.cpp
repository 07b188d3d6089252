/*
 * Drives the real window against a scripted FTP server and checks what the user sees, and may do,
 * while a listing, count, delete, upload or download runs, is aborted or loses its connection. The
 * tests first script the server's next answer and register a callback that fires in the middle of
 * the operation, and then trigger the command, because the command waits inside its own handler
 * until it ends. The callback plays the user who acts meanwhile. Afterwards the tests compare the
 * enabled actions, the status panels, the rows and the log lines with the commands and connections
 * that the server recorded.
 */
#include "app/StatusDisplay.h"
#include "core/Connections.h"
#include "platform/Shell.h"
#include "tests/app/WindowFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>

using namespace testing;
using namespace std::chrono_literals;

namespace {

/// Every command that a menu, the pop-up menu or the tool bar offers and that is refused while something runs.
const char* const ConnectionCommands[] = {
    "Programmeinstellungen1",
    "ToolButton11",
    "Reconnect1",
    "ToolButton3",
    "Aktualisieren1",
    "Aktualisieren2",
    "ToolButton5",
    "Herunterladen1",
    "Download1",
    "ToolButton7",
    "Eigenschaften1",
    "Eigenschaften2",
    "Lschen1",
    "Lschen3",
    "Umbenennen1",
    "Umbenennen2",
    "Bearbeiten1",
    "Bearbeiten2",
    "Verzeichniswechseln1",
    "Verzeichniswechseln2",
    "NeuesVerzeichnis1",
    "NeuesVerzeichnis2",
    "Upload1",
    "Upload2",
    "ToolButton6",
    "RelativenPfadndern1",
    "Relativpfadndern1",
    "RelativenPfadteilweiseersetzen1",
    "Relativpfadteilweisendern1",
};

/// A listing that the server holds, seen through from the window: as it runs, after the user's abort while it runs
/// on to its end, and after that.
class RunningListing : public WindowFixture
{
protected:
    // The expected rows in the tests come from these files: the root lists as "docs" and "a.txt",
    // and "/docs" as ".." and "b.txt". A row in "/docs" therefore tells a full listing from an
    // aborted one, which leaves just the parent row.
    RunningListing()
    {
        PutFile(Server.Root() / "a.txt", "");
        PutFile(Server.Root() / "docs/b.txt", "");
        PutFile(Local / "queued", "");
    }

    // The stored connection opens in "/docs", so the listing at login is already one of a folder
    // with a parent. The queued file gives the upload test something to send.
    void StartInDocs()
    {
        StoreConnection({"Test", "127.0.0.1", "/docs", "tester", "", Server.Port()}, "secret");
        Start({Local / "queued"});
    }

    /// For the next listing.
    void AbortItWhileTheServerHoldsIt()
    {
        // The hold is used up by one LIST, so the refresh in ExpectIdleShowing goes through
        // unhindered.
        Server.Once("LIST", {.Hold = true});
        // Has to be registered before the listing is started, since the thread that starts it is
        // then busy waiting for the listing. The abort does not cut the transfer: the second check
        // still finds the listing's name in the panel, and the operation ends once Release lets
        // the server go on.
        WhenServerHolds([this] {
            ExpectBusyAndNothingRefused("while it runs");
            Find<QAction>(Form(), "Abbrechen1").trigger();
            // Lets work that the abort has posted run first, so that the second check sees the
            // window as the abort leaves it.
            QCoreApplication::processEvents();
            ExpectBusyAndNothingRefused("after the abort, while its transfer goes on");
            Server.Release();
        });
    }

    // A command passes either because it is disabled or because triggering it leads to no refusal
    // in the log. The list of those triggered is built for the failure message, which otherwise
    // could not tell which command was to blame.
    void ExpectBusyAndNothingRefused(const std::string& when)
    {
        SCOPED_TRACE(when);
        // The server may hold the command before the window has caught up, so the state is polled
        // for up to two seconds instead of being read once.
        EXPECT_TRUE(WaitUntil(
            [this] {
                return App->Link.State.Connected && IsEnabled("Abbrechen1") &&
                       Panel(StatusDisplay::OperationPanel) == "Anzeigen";
            },
            2s))
            << "operation panel: " << Panel(StatusDisplay::OperationPanel);
        Strings offered;
        for (const char* item : ConnectionCommands) {
            if (IsEnabled(item)) {
                offered.emplace_back(item);
                Find<QAction>(Form(), item).trigger();
            }
        }
        QCoreApplication::processEvents();
        // The search leaves out the word's first letter and so matches it with a capital or a
        // small one.
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty()) << "offered: " << PrintToString(offered);
    }

    /// And then the window works as before.
    void ExpectIdleShowing(const Strings& rows, const Strings& rowsListed)
    {
        // `rows` is what the aborted listing leaves behind and `rowsListed` what a fresh one
        // brings. In "/docs" these are {".."} and {"..", "b.txt"}.
        EXPECT_TRUE(WaitUntil([this] {
            return !IsEnabled("Abbrechen1") && IsEnabled("Aktualisieren1") &&
                   Panel(StatusDisplay::OperationPanel).empty();
        }));
        EXPECT_EQ(Shown(RemoteView()), rows);
        // One abort has to give exactly one line, even though both the user's action and the end
        // of the transfer pass through the window.
        EXPECT_THAT(LogLinesWith("Canceled By User"), SizeIs(1));
        // Cleared so that the check after the refresh sees that refresh alone, and so that a test
        // calling this twice again counts one cancel and not two.
        App->Link.Logbook.Clear();

        PressKey(Qt::Key_F5);
        EXPECT_EQ(Shown(RemoteView()), rowsListed);
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty());
    }

    /// One line every quarter of a second, for a minute.
    static FtpAction TrickledListing()
    {
        std::string listing;
        // The numbers 100 to 339 make 240 lines, and as all have three digits, each line has the
        // same length.
        for (int line = 100; line < 340; ++line)
            listing += "-rw-r--r-- 1 u g 1 Jan 01 09:00 f" + std::to_string(line) + "\r\n";
        // 240 lines at 250 ms each last 60 s. A line has 38 bytes and the whole 9120, so 9120 /
        // 240 sends exactly one line at a time. The text is copied into the action and not moved,
        // because its size is still needed for the last member.
        return {.Listing = listing, .Trickle = 250ms, .TrickleBytes = listing.size() / 240};
    }

    void TrickleTheNextListing() { Server.Once("LIST", TrickledListing()); }

    /// One line every quarter of a second, for a minute, each time that the folder is listed.
    void TrickleEveryListingOf(const std::string& folder)
    {
        // `in` lives in the closure and follows the session from command to command, which is why
        // the lambda is mutable. A greeting means a new connection and resets it. "CWD /docs" sets
        // it when `folder` is "/docs", since the path begins after four characters, and "CWD /"
        // clears it again.
        Server.SetHook([folder, in = false](const std::string& command, int) mutable {
            if (command == FtpServer::Greeting || command.starts_with("CDUP"))
                in = false;
            else if (command.starts_with("CWD "))
                in = command.substr(4) == folder;
            // Other commands, and listings of other folders, get an empty action, so the rows of
            // the root still arrive at normal speed.
            return command.starts_with("LIST") && in ? TrickledListing() : FtpAction{};
        });
    }

    /// While the listing runs, and after an abort if so asked, through the disconnect's shortcut. The listing can
    /// end only once the shortcut's handler has returned to the listing's wait.
    void DisconnectWhileItTrickles(bool abortFirst)
    {
        // Counts the listings so far, so that the callback waits for the coming one. After a login
        // that listed once, for example, it fires at the second LIST. Call this before starting
        // the listing, or the count is one too high.
        const std::size_t listings = Server.Commands("LIST").size() + 1;
        // One test calls this several times, and a value left from the round before would let
        // ExpectEndedWithinASecond pass too early.
        Pressed = false;
        When([this, listings] { return Server.Commands("LIST").size() == listings && App->Link.State.Connected; },
             [this, abortFirst] {
                 if (abortFirst)
                     Find<QAction>(Form(), "Abbrechen1").trigger();
                 // Both ways to disconnect must be offered while the panel still names the
                 // listing, which also shows that a preceding abort has not ended it.
                 const bool offered = WaitUntil(
                     [this] {
                         return IsEnabled("Verbindungbeenden1") && IsEnabled("ToolButton2") &&
                                Panel(StatusDisplay::OperationPanel) == "Anzeigen";
                     },
                     2s);
                 Pressed = true;
                 // Started after the wait for the offer, so that the measured time covers the
                 // disconnect alone.
                 SincePressed.start();
                 if (offered) {
                     Press(Form(), Qt::Key_Q, Qt::ControlModifier);
                 } else {
                     ADD_FAILURE() << "Disconnect is not offered";
                     // Ends the listing by force, or a failed test would sit through the rest of
                     // the minute.
                     Server.DropConnections();
                 }
             });
    }

    void ExpectEndedWithinASecond()
    {
        // Pressed is part of the condition because a window that has not connected yet is idle and
        // disconnected as well. The server's own count of open connections shows that the
        // connection is closed at both ends.
        Await("the disconnect", [this] { return Pressed && Server.ConnectionsOpen() == 0 && IsIdleAndDisconnected(); });
        // Left to itself the trickled listing would take about 60 s, so a time below one second
        // means that it was cut short.
        EXPECT_LT(SincePressed.elapsed(), 1000);
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty());
        // A disconnect that the user asked for must not set off a new login.
        EXPECT_THAT(LogLinesWith("Reconnect"), IsEmpty());
    }

    // Asks the link and the operation state as well as what the window shows. These need not
    // change at the same instant, so the result is meant to be polled, as Await does.
    bool IsIdleAndDisconnected() const
    {
        return !App->Link.Ftp.IsOpen() && !App->Link.State.OperationRuns() && !IsEnabled("Abbrechen1") &&
               IsEnabled("Verbindungaufbauen1") && Panel(StatusDisplay::ConnectionPanel) == "Disconnected" &&
               Panel(StatusDisplay::OperationPanel).empty() && Shown(RemoteView()).empty();
    }

    // Set by a callback just before it acts for the user. Waits include it so that they cannot be
    // met by the state before that.
    bool Pressed = false;
    // Holds a meaningful time once Pressed is true; a QElapsedTimer that was not started has no
    // defined elapsed time.
    QElapsedTimer SincePressed;
};

// The hold is set before the connection is picked, because the first LIST is the one that the
// login sends. The callback expects the window to count as connected by then, although the login's
// listing is still under way.
TEST_F(RunningListing, TheLoginListingIsShownAndCancelledAsAListing)
{
    StartInDocs();
    AbortItWhileTheServerHoldsIt();
    PickConnection();
    AwaitConnected();
    ExpectIdleShowing({".."}, {"..", "b.txt"});
}

// Runs twice, as the outcome depends on the folder: an aborted listing in "/docs" keeps "..",
// while the root has no parent and is left with no rows at all.
TEST_F(RunningListing, ACancelledRefreshLeavesOnlyTheParentRow)
{
    StartInDocs();
    Connect();
    AbortItWhileTheServerHoldsIt();
    PressKey(Qt::Key_F5);
    ExpectIdleShowing({".."}, {"..", "b.txt"});

    Click(Form(), "BitBtn1");
    Settle();
    // Stops here if the window has not gone up, since the second round's rows hold just for the
    // root.
    ASSERT_EQ(ShownFolder(), "/");
    AbortItWhileTheServerHoldsIt();
    PressKey(Qt::Key_F5);
    ExpectIdleShowing({}, {"docs", "a.txt"});
}

// No key starts this listing. The login sends the first LIST, and the second comes by itself under
// the options set here. Waiting until the server no longer holds makes sure that the callback has
// finished before the rows are compared.
TEST_F(RunningListing, AKeepAliveListingIsShownAndCancelledAsAListing)
{
    StartInDocs();
    SetOptions({"CheckBox1"}, {{"Edit9", "1"}});
    Connect();
    AbortItWhileTheServerHoldsIt();
    Await("the keep-alive listing", [this] { return Server.Commands("LIST").size() == 2 && !Server.IsHolding(); });
    ExpectIdleShowing({".."}, {"..", "b.txt"});
}

TEST_F(RunningListing, DisconnectEndsATricklingListingAtOnceWhereAbortCannot)
{
    StartInDocs();
    for (const auto& [login, abortFirst] : {std::pair(true, false), {true, true}, {false, true}}) {
        SCOPED_TRACE(std::string(login ? "the login listing" : "a refresh") + (abortFirst ? ", aborted" : ""));
        const int connections = Server.ConnectionsAccepted();
        // For a refresh the login has to go through at full speed, so it comes before the trickle
        // is set. In the login cases the login's own listing is the one that trickles.
        if (!login)
            Connect();
        TrickleTheNextListing();
        DisconnectWhileItTrickles(abortFirst);
        if (login)
            PickConnection();
        else
            PressKey(Qt::Key_F5);
        ExpectEndedWithinASecond();

        Connect();
        EXPECT_EQ(Shown(RemoteView()), (Strings{"..", "b.txt"}));
        // Each round accepts two connections, the one that was cut and the one opened here by
        // hand. A third would mean that the program had reconnected on its own.
        EXPECT_EQ(Server.ConnectionsAccepted(), connections + 2);
        // The next round has to begin disconnected.
        Run("Verbindungbeenden1");
    }
}

// The count has been in the slow folder, but the window shows where the user was before it: the new connection goes
// back there, and nothing runs on that Abort could not stop.
TEST_F(RunningListing, ACountWhoseListingTricklesIsLeftWithinASecondAndTheWindowBackWhereItWas)
{
    // Given to the program as the last of its times and used again below: a count that nobody
    // cancels has to end after 2 s and within 3 s, a cancelled one within 1 s.
    constexpr auto bound = 2s;
    Start({}, {Moment, Moment, Moment, bound});
    Connect();
    TrickleEveryListingOf("/docs");
    const QWidget& information = App->Forms.Form7;
    enum class Way { Cancel, Escape, Bound };
    for (const Way way : {Way::Cancel, Way::Escape, Way::Bound}) {
        SCOPED_TRACE(way == Way::Cancel ? "Cancel" : way == Way::Escape ? "Escape" : "its bound");
        App->Link.Logbook.Clear();
        // With the record emptied, the first LIST of the round is the count's own, and that is
        // what the callback waits for.
        Server.ClearCommands();
        Pressed = false;
        const int connections = Server.ConnectionsAccepted();
        When([this] { return Server.Commands("LIST").size() == 1; },
             [this, way] {
                 QWidget& dialog = App->Forms.Form7;
                 // Set for the bound too, where nothing is pressed. The clock then runs from the
                 // start of the slow listing.
                 Pressed = true;
                 SincePressed.start();
                 if (way == Way::Escape)
                     Press(dialog, Qt::Key_Escape);
                 else if (way == Way::Cancel)
                     Click(dialog, "SpeedButton2");
             });
        ClickRow(RemoteView(), "docs");
        // The shortcut is pressed once the command is enabled for the selected row, as a disabled
        // one would ignore it.
        Await("the command", [this] { return IsEnabled("Eigenschaften1"); });
        PressKey(Qt::Key_P, Qt::ControlModifier);

        // Cancel and Escape close the information window, while at the bound it stays open and is
        // closed by the click further down.
        Await("the end of the count", [&] {
            return Pressed && !App->Link.State.OperationRuns() && (way == Way::Bound || !information.isVisible());
        });
        EXPECT_LT(std::chrono::milliseconds(SincePressed.elapsed()), way == Way::Bound ? bound + 1s : 1s);
        EXPECT_THAT(LogLinesWith("ount"),
                    ElementsAre(way == Way::Bound ? "Counting stopped: /docs was not listed in time."
                                                  : "Counting canceled by user."));
        if (way == Way::Bound)
            Click(App->Forms.Form7, "SpeedButton2");

        // The listing was cut as a transfer is, by ending the connection, which is then opened again.
        Await("the folder's rows over a new connection", [&] {
            return Server.ConnectionsAccepted() == connections + 1 && App->Link.State.Connected &&
                   !App->Link.State.OperationRuns() && Shown(RemoteView()) == Strings{"docs", "a.txt"};
        });
        EXPECT_EQ(ShownFolder(), "/");
        // The count had changed into "/docs" on the old connection, so the new one must be sent
        // back to the folder that the window shows.
        EXPECT_EQ(Server.Commands("CWD").back(), "CWD /");
        EXPECT_TRUE(WaitUntil([this] {
            return !IsEnabled("Abbrechen1") && IsEnabled("Aktualisieren1") &&
                   Panel(StatusDisplay::ConnectionPanel) == "Connected" && Panel(StatusDisplay::OperationPanel).empty();
        })) << "operation panel: "
            << Panel(StatusDisplay::OperationPanel);
        // The case matters: "Counting canceled by user." is expected above, whereas this is the
        // wording for an aborted listing.
        EXPECT_THAT(LogLinesWith("anceled By User"), IsEmpty());
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty());
    }
}

TEST_F(RunningListing, ACancelledDeleteThatWaitsForTheServerCanBeDisconnected)
{
    StartInDocs();
    Connect();
    Server.Once("DELE", {.Hold = true});
    WhenServerHolds([this] {
        // A running delete does not offer Disconnect. It does so after an abort that the server
        // leaves waiting.
        EXPECT_FALSE(IsEnabled("Verbindungbeenden1"));
        Find<QAction>(Form(), "Abbrechen1").trigger();
        Pressed = true;
        SincePressed.start();
        if (!WaitUntil([this] { return IsEnabled("ToolButton2"); }, 2s)) {
            ADD_FAILURE() << "Disconnect is not offered";
            Server.Release();
            // Nothing is triggered then; the release lets the delete finish, so that the command
            // can return.
            return;
        }
        EXPECT_EQ(Panel(StatusDisplay::OperationPanel), "Delete");
        Find<QAction>(Form(), "ToolButton2").trigger();
    });
    ClickRow(RemoteView(), "b.txt");
    // The question comes up inside the command, so its answer is laid ready before the command
    // runs.
    User.Answers("delete 1 Object?", QMessageBox::Yes);
    Run("Lschen1");
    // Released only once the connection has ended, so that the server never carries the delete out.
    ExpectEndedWithinASecond();
    Server.Release();
    EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre("Delete stopped: the user disconnected."));

    Connect();
    EXPECT_EQ(Shown(RemoteView()), (Strings{"..", "b.txt"}));
    // The connection that was ended and the one opened by hand make two, so none was opened
    // automatically.
    EXPECT_EQ(Server.ConnectionsAccepted(), 2);
}

// Unlike an aborted delete, an upload in progress keeps both ways to disconnect disabled. Once
// released it completes, and the entry leaves the queue.
TEST_F(RunningListing, DuringAnUploadAbortIsTheOnlyWayOut)
{
    StartInDocs();
    Connect();
    Server.Once("STOR", {.Hold = true});
    WhenServerHolds([this] {
        EXPECT_TRUE(WaitUntil([this] { return Panel(StatusDisplay::OperationPanel) == "Upload"; }, 2s));
        EXPECT_TRUE(IsEnabled("Abbrechen1"));
        EXPECT_FALSE(IsEnabled("Verbindungbeenden1"));
        EXPECT_FALSE(IsEnabled("ToolButton2"));
        Server.Release();
    });
    Run("Upload1");
    EXPECT_THAT(Shown(QueueView()), IsEmpty());
}

TEST_F(RunningListing, WhileACommandAsksItsQuestionAbortNamesIt)
{
    StartInDocs();
    Connect();
    // Aborts while the command's dialog is still open. The callers then accept the dialog all the
    // same, and that late consent must not start anything.
    const auto abortWhileAsked = [this](const std::string& shown) {
        EXPECT_TRUE(WaitUntil([&] { return Panel(StatusDisplay::OperationPanel) == shown; }, 2s))
            << "operation panel: " << Panel(StatusDisplay::OperationPanel);
        EXPECT_TRUE(IsEnabled("Abbrechen1"));
        Find<QAction>(Form(), "Abbrechen1").trigger();
        QCoreApplication::processEvents();
    };
    ClickRow(RemoteView(), "b.txt");
    User.Works("Form6", [&](QWidget& dialog) {
        abortWhileAsked("Download");
        Click(dialog, "BitBtn1");
    });
    Run("Herunterladen1");
    ClickRow(RemoteView(), "b.txt");
    User.Answers("delete 1 Object?", QMessageBox::Yes, [&] { abortWhileAsked("Delete"); });
    Run("Lschen1");

    EXPECT_TRUE(WaitUntil([this] { return !IsEnabled("Abbrechen1") && Panel(StatusDisplay::OperationPanel).empty(); }));
    EXPECT_FALSE(std::filesystem::exists(Local / "b.txt"));
    EXPECT_TRUE(std::filesystem::exists(Server.Root() / "docs/b.txt"));
    // No transfer had begun, so the abort costs no connection, and no RETR was sent.
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);
    EXPECT_THAT(Server.Commands("RETR"), IsEmpty());
    EXPECT_THAT(LogLinesWith("canceled by user"),
                ElementsAre("Download canceled by user.", "Deletion canceled by user."));
}

// The panel names the operation "Anzeigen", but the log speaks of "Listing" in both languages.
// Each round ends disconnected, hence the login inside the loop.
TEST_F(RunningListing, TheUsersOwnDisconnectIsLoggedAsSuchInTheWordsOfTheLog)
{
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        Connect();
        Run(german ? "Deutsch1" : "English1");
        App->Link.Logbook.Clear();
        Server.Once("LIST", {.Hold = true});
        WhenServerHolds([this] {
            if (WaitUntil([this] { return IsEnabled("Verbindungbeenden1"); }, 2s))
                Find<QAction>(Form(), "Verbindungbeenden1").trigger();
            else
                ADD_FAILURE() << "Disconnect is not offered";
        });
        Run("Aktualisieren1");
        AwaitDisconnected();
        // The listing is let go after the connection has ended, so it cannot complete first.
        Server.Release();
        EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre("Listing stopped: the user disconnected."));
        EXPECT_THAT(LogLinesWith("Anzeigen"), IsEmpty());
    }
}

TEST_F(RunningListing, AServerThatEndsTheSessionWithARefusalIsNoDisconnectOfTheUsers)
{
    StartInDocs();
    Connect();
    // The delete is answered with 530, which ends the session from the server's side. The log has
    // to call the connection lost and must not blame the user.
    Server.Once("DELE", {.Reply = "530 Not logged in."});
    ClickRow(RemoteView(), "b.txt");
    User.Answers("delete 1 Object?", QMessageBox::Yes);
    Run("Lschen1");
    AwaitDisconnected();
    EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre("Delete stopped: the connection was lost."));
}

// The login stands outside the loop because the program reconnects by itself, and each round ends
// connected. The listing is repeated over exactly one new connection.
TEST_F(RunningListing, ALostConnectionIsLoggedInTheWordsOfTheLogAndTheListingTakenUpAgain)
{
    Connect();
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        Run(german ? "Deutsch1" : "English1");
        App->Link.Logbook.Clear();
        const int connections = Server.ConnectionsAccepted();
        Server.Once("LIST", {.CloseBefore = true});
        Run("Aktualisieren1");
        EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre("Listing stopped: the connection was lost."));
        EXPECT_THAT(LogLinesWith("Anzeigen"), IsEmpty());

        Await("the listing over a new connection", [&] {
            return Server.ConnectionsAccepted() == connections + 1 && App->Link.State.Connected &&
                   !App->Link.State.OperationRuns() && Shown(RemoteView()) == Strings{"docs", "a.txt"};
        });
        EXPECT_THAT(LogLinesWith("Reconnect"), IsEmpty());
    }
}

// The program itself ends a connection over which a listing does not come in time; the log says so, and not that the
// connection was lost. The same holds for the listing of the login that follows.
TEST_F(RunningListing, AListingThatNeverComesIsSaidToBeEndedByTheProgram)
{
    Start();
    // This is the "1 s" of the expected message.
    SetOptions({}, {{"Edit1", "1"}});
    Connect();
    App->Link.Logbook.Clear();
    // Stays in force, unlike Once, so the listing after the automatic login runs into it too. That
    // gives two equal lines in the log, after which the program is disconnected and idle.
    Server.On("LIST", {.WithholdData = true});
    const int connections = Server.ConnectionsAccepted();
    PressKey(Qt::Key_F5);

    Await("the end of the login that follows",
          [&] { return Server.ConnectionsAccepted() == connections + 1 && LogLinesWith(" stopped: ").size() == 2; });
    const std::string ended =
        "Listing stopped: nothing came from the server for 1 s, so the program ended the connection.";
    EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre(ended, ended));
    AwaitDisconnected();
    EXPECT_FALSE(App->Link.State.OperationRuns());
    EXPECT_FALSE(IsEnabled("Abbrechen1"));
}

// The listings are the program's own files; where its data folder cannot be written, they go elsewhere, and the log
// says why, once.
TEST_F(RunningListing, AFolderIsListedAndDownloadedWhereTheDataFolderCannotBeWritten)
{
    // A plain file stands where the data folder would be. Any path through it fails with "Not a
    // directory", whatever rights the user running the test has.
    PutFile(DataHome() + "Kalvaro", "");
    PutFile(Server.Root() / "docs/c.txt", "c");
    Connect();
    EXPECT_EQ(Shown(RemoteView()), (Strings{"docs", "a.txt"}));
    ClickRow(RemoteView(), "docs");
    User.Works("Form6", [](QWidget& dialog) { Click(dialog, "BitBtn1"); });
    Run("Herunterladen1");
    EXPECT_EQ(TreeContent(Local / "docs"), (FileTree{{"b.txt", ""}, {"c.txt", "c"}}));
    const Strings why = LogLinesWith("Cannot write ");
    // Several folders are listed by now, at login, after it and for the download, but the reason
    // is given once.
    ASSERT_THAT(why, SizeIs(1));
    EXPECT_THAT(why.front(),
                StartsWith("Cannot write " + DataFolderPath() + "ftpdir.txt (Not a directory); listings go "));
}

} // namespace
