/*
 * Tests the life of a connection, from the first set-up through login, retries, drops and proxies
 * to the closing of the window. The fixture's server can be told to refuse, hold or drop, while
 * real FTP and SOCKS servers show that the program also works with other software. Connecting goes
 * on while events are handled, so the tests wait for a state instead of reading it at once.
 * Answers to boxes are arranged before the step that opens them.
 */
#include "app/StatusDisplay.h"
#include "core/Connections.h"
#include "platform/Shell.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/RealServers.h"

#include <filesystem>

using namespace testing;

namespace {

using Connecting = WindowFixture;

TEST_F(Connecting, FromTheFirstStartToAListedFolder)
{
    const RealFtpServer server(FtpServerKind::Pyftpdlib);
    PutTree(server.Root().Path(), {{"site/index.html", "hello"}, {"site/css/a.css", ""}});
    // Takes away the connection that the fixture has stored, so that the program finds none, as on
    // a first start. It has to happen before Start.
    std::filesystem::remove_all(ConfigHome());
    Start({}, ConnectionPauses());
    EXPECT_EQ(Form().windowTitle(), MsgTitle);
    EXPECT_FALSE(RemoteView().isEnabled());

    // With no connection set up, the program says so before the manager can be used.
    User.Answers("There are no Connections set up yet");
    PressKey(Qt::Key_B, Qt::ControlModifier);
    const QWidget& manager = App->Forms.Form2;
    Click(manager, "Button3");
    Click(manager, "Button4");
    for (const auto& [field, text] : std::map<QString, std::string>{{"Edit1", "Home page"},
                                                                    {"Edit2", "127.0.0.1"},
                                                                    {"Edit3", server.User()},
                                                                    {"Edit4", server.Password()},
                                                                    {"Edit5", "/site"},
                                                                    {"Edit6", server.Port()}})
        Type(manager, field, QString::fromStdString(text));
    Click(manager, "Button1");
    AwaitConnected();

    // The stored folder is entered right after the login.
    EXPECT_EQ(ShownFolder(), "/site/");
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "css", "index.html"));
    EXPECT_EQ(Panel(StatusDisplay::ConnectionPanel), "Connected");
    EXPECT_TRUE(RemoteView().HasFocus());
    // The password must not show up in the log, not even within the line of its command.
    EXPECT_THAT(LogLinesWith(server.Password()), IsEmpty());
    EXPECT_EQ(LoadConnections().at(0).Name, "Home page");
}

TEST_F(Connecting, CommandsAreOfferedOnlyWhenTheyCanRun)
{
    // Waits until the enabled ones among eight commands are exactly those expected. The items are
    // compared in the order of the list below, so expected has to follow it too.
    const auto offered = [this](const Strings& expected) {
        Strings items;
        EXPECT_TRUE(WaitUntil([&] {
            // Each poll collects afresh; otherwise the items of earlier polls would pile up and
            // never match.
            items.clear();
            for (const char* item : {"Verbindungaufbauen1", "Verbindungbeenden1", "Reconnect1", "Abbrechen1",
                                     "Herunterladen1", "Eigenschaften1", "Bearbeiten1", "Upload1"}) {
                if (IsEnabled(item))
                    items.push_back(item);
            }
            // On a timeout the items of the last poll are printed.
            return items == expected;
        })) << PrintToString(items);
    };
    PutFile(Server.Root() / "a.txt", "12345");
    Start();
    offered({"Verbindungaufbauen1"});
    Connect();
    offered({"Verbindungbeenden1", "Reconnect1", "Herunterladen1"});
    ClickRow(RemoteView(), "a.txt");
    offered({"Verbindungbeenden1", "Reconnect1", "Herunterladen1", "Eigenschaften1"});
    EXPECT_EQ(Panel(StatusDisplay::CountsPanel), "1 Objects selected  ( 5 Bytes )");

    Server.Once("LIST", {.Hold = true});
    // The checks run while the listing is held back, so they have to be in place before F5 asks
    // for it. Release lets the listing end; without it the command would stay unfinished.
    WhenServerHolds([&] {
        offered({"Verbindungbeenden1", "Abbrechen1"});
        EXPECT_FALSE(IsEnabled("NeuesVerzeichnis1"));
        EXPECT_FALSE(IsEnabled("Programmeinstellungen1"));
        Server.Release();
    });
    PressKey(Qt::Key_F5);
    EXPECT_TRUE(WaitUntil([this] { return IsEnabled("Programmeinstellungen1"); }));
    EXPECT_THAT(LogLinesWith("uisy"), IsEmpty());

    Run("Verbindungbeenden1");
    offered({"Verbindungaufbauen1"});
}

TEST_F(Connecting, AWrongPasswordEndsTheAttempt)
{
    Server.On("PASS", {.Reply = "530 Login incorrect."});
    Start();
    // Unlike Connect, which the test uses for the second try, this does not expect the login to
    // succeed.
    PickConnection();
    AwaitDisconnected();
    EXPECT_THAT(LogLinesWith("incorrect USERNAME or PASSWORD"), Not(IsEmpty()));

    Server.ClearScript();
    Connect();
    // One connection for the refused login and one for the good one: a wrong password leads to no
    // retry.
    EXPECT_EQ(Server.ConnectionsAccepted(), 2);
}

TEST_F(Connecting, ARefusedLoginShowsTheServersWholeReasonBeforeTheProgramsGuess)
{
    // Each reply stands beside the log lines expected from it. A full stop is added where a line
    // lacks one, so "   until tomorrow." keeps its single stop and its blanks.
    const std::pair<std::string, Strings> replies[] = {
        {"530 Too many users", {"530 Too many users."}},
        {"530-Login refused\r\n530-Your account is locked\r\n   until tomorrow.\r\n530 Ask the administrator",
         {"530-Login refused.", "530-Your account is locked.", "   until tomorrow.", "530 Ask the administrator."}},
    };
    Start();
    for (const auto& [reply, reason] : replies) {
        SCOPED_TRACE(reply);
        Server.On("PASS", {.Reply = reply});
        PickConnection();
        AwaitDisconnected();
        Strings expected = reason;
        expected.emplace_back(" incorrect USERNAME or PASSWORD. please verify settigs in the connections-dialog.");
        const Strings lines = LogLinesWith("");
        const auto first = std::ranges::find(lines, expected.front());
        // Compares through to the end of the log, so nothing may follow the program's guess. If
        // the first line is not found, the second range is empty and the check fails.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first, lines.end())) << PrintToString(lines);
        // The next pass begins only when the server has seen the last connection end.
        EXPECT_TRUE(WaitUntil([&] { return Server.ConnectionsOpen() == 0; }));
    }
    EXPECT_EQ(Server.ConnectionsAccepted(), 2);
}

TEST_F(Connecting, AMissingPasswordIsAskedForAndNotStored)
{
    StoreConnection(LoadConnections().at(0), "");
    Start();
    // This button leaves the prompt without a password, and no connection may be made.
    User.Works("Form8", [](QWidget& prompt) { Click(prompt, "BitBtn2"); });
    PickConnection();
    // Gives an unwanted connection time to appear before the count is read.
    Settle();
    EXPECT_EQ(Server.ConnectionsAccepted(), 0);

    User.Works("Form8", [](QWidget& prompt) {
        Type(prompt, "Edit1", "typed in");
        Press(prompt, Qt::Key_Return);
    });
    Connect();
    EXPECT_THAT(Server.Commands("PASS"), ElementsAre("PASS typed in"));
    // The login with the typed password has succeeded, yet the stored entry is still empty.
    EXPECT_EQ(LoadConnections().at(0).ScrambledPassword, "");
}

TEST_F(Connecting, ADeadServerIsTriedAsOftenAsTheOptionsSay)
{
    Server.RefuseConnections();
    Start();
    SetOptions({}, {{"Edit1", "1"}, {"Edit7", "2"}});
    PickConnection();
    // Three failures are the first attempt and two repeats, which the log counts down from 2 to 1.
    Await("the last attempt", [&] { return LogLinesWith("Error : cannot connect to server").size() == 3; });
    AwaitDisconnected();
    EXPECT_THAT(LogLinesWith("Reconnect ("), ElementsAre("Reconnect (2).", "Reconnect (1)."));
    EXPECT_FALSE(IsEnabled("Abbrechen1"));
}

TEST_F(Connecting, ReconnectReturnsToTheFolderButADropWhileIdleIsFinal)
{
    PutFile(Server.Root() / "docs/a.txt", "");
    Connect();
    DoubleClickRow(RemoteView(), "docs");
    Run("Reconnect1");
    AwaitConnected();
    // A second connection shows that the folder was entered anew after a login rather than left on
    // view.
    EXPECT_EQ(Server.ConnectionsAccepted(), 2);
    EXPECT_EQ(ShownFolder(), "/docs/");
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "a.txt"));

    Server.DropConnections();
    AwaitDisconnected();
    EXPECT_THAT(Shown(RemoteView()), IsEmpty());
    EXPECT_EQ(ShownFolder(), "");
    // Waits the whole time in the good case, since a late attempt to connect would only show after
    // a while.
    EXPECT_FALSE(WaitUntil([&] { return Server.ConnectionsAccepted() > 2; }, 20 * Moment));
}

TEST_F(Connecting, KeepAliveListsTheFolder)
{
    PutFile(Server.Root() / "old.txt", "");
    Start();
    SetOptions({"CheckBox1"}, {{"Edit9", "1"}});
    Connect();
    // Put there behind the program's back. No key asks for a listing, so the second row can come
    // only from the keep-alive.
    PutFile(Server.Root() / "new.txt", "");
    EXPECT_TRUE(WaitUntil([&] { return Shown(RemoteView()).size() == 2; }));
}

TEST_F(Connecting, ThroughAnFtpProxy)
{
    PutFile(Server.Root() / "a.txt", "");
    // The stored host is not where the fixture's server is reached. The program connects to the
    // proxy named in the options and passes the real host on within the user name.
    StoreConnection({"Behind", "127.0.0.2", "/", "tester", "", Server.Port()}, "secret");
    Start();
    SetOptions({"CheckBox5"}, {{"Edit8", "127.0.0.1"}});
    Connect();
    EXPECT_THAT(Server.Commands("USER"), ElementsAre("USER tester@127.0.0.2"));
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("a.txt"));
}

TEST_F(Connecting, ThroughSocks)
{
    PutFile(Server.Root() / "a.txt", "");
    Settings.Push("socks", "1");
    Start();
    for (const SocksServerKind kind : {SocksServerKind::Dante, SocksServerKind::Microsocks}) {
        {
            const RealSocksServer socks(kind);
            // One kind is used with a login and the other without, which covers both ways of
            // opening a SOCKS connection.
            const bool withLogin = kind == SocksServerKind::Microsocks;
            SetOptions({}, {{"Edit2", "127.0.0.1"},
                            {"Edit3", socks.Port()},
                            {"Edit4", withLogin ? socks.User() : ""},
                            {"Edit5", withLogin ? socks.Password() : ""}});
            Connect();
            // The block ends here and takes the SOCKS server with it, before the wait below.
            EXPECT_THAT(Shown(RemoteView()), ElementsAre("a.txt"));
        }
        AwaitDisconnected(); // a direct connection would outlive the SOCKS server
    }
}

TEST_F(Connecting, TheOptionsCanConnectAtStart)
{
    Start();
    SetOptions({"CheckBox6"});
    Start();
    // The manager has opened by itself, and this button leaves it without connecting.
    Click(App->Forms.Form2, "Button2");
    EXPECT_EQ(Server.ConnectionsAccepted(), 0);

    SetOptions({"CheckBox7"});
    Start();
    AwaitConnected();
    // The second option connects at once, without showing the manager.
    EXPECT_FALSE(App->Forms.Form2.isVisible());
}

// What the start had to say about the paths that it was given stays in view through the first connect; a later one
// begins a fresh log.
TEST_F(Connecting, TheFirstConnectKeepsWhatTheStartLeftOut)
{
    PutFile(Local / "p/a", "");
    // The link points to the folder that holds it, so following it would never end.
    std::filesystem::create_directory_symlink(Local / "p", Local / "p/loop");
    const std::string leftOut = "Left out: " + (Local / "p/loop") + " (it leads back into itself).";
    for (const QString box : {"CheckBox7", "CheckBox6"}) {
        SCOPED_TRACE(box.toStdString());
        Start();
        SetOptions({box});
        Start({Local / "p"});
        // With this option the manager waits for a choice; with the other the connection starts
        // unasked.
        if (box == "CheckBox6")
            Click(App->Forms.Form2, "Button1");
        AwaitConnected();
        EXPECT_THAT(LogLinesWith("Left out: "), ElementsAre(leftOut));
        // 230 is the FTP reply to a completed login. Finding it beside the note shows that the
        // connect added to the log instead of replacing it.
        EXPECT_THAT(LogLinesWith("230 "), Not(IsEmpty()));

        Run("Verbindungbeenden1");
        Connect();
        EXPECT_THAT(LogLinesWith("Left out: "), IsEmpty());
        Run("Verbindungbeenden1");
        SetOptions({box});
    }
}

TEST_F(Connecting, ClosingAsksWhileConnected)
{
    Connect();
    User.Answers("close the current FTP-Connection", QMessageBox::No);
    Run("Programmbeenden1");
    EXPECT_TRUE(Form().isVisible());
    // After the answer No both the window and the connection have to be there still.
    EXPECT_EQ(Server.ConnectionsOpen(), 1);

    User.Answers("close the current FTP-Connection", QMessageBox::Yes);
    Run("ToolButton10");
    EXPECT_FALSE(Form().isVisible());
    // The server notices the end of the connection a little later than the window closes.
    EXPECT_TRUE(WaitUntil([&] { return Server.ConnectionsOpen() == 0; }));
}

} // namespace
