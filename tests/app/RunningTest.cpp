#include "app/StatusDisplay.h"
#include "core/Connections.h"
#include "tests/app/WindowFixture.h"

#include <QCoreApplication>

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
    RunningListing()
    {
        PutFile(Server.Root() / "a.txt", "");
        PutFile(Server.Root() / "docs/b.txt", "");
        PutFile(Local / "queued", "");
    }

    void StartInDocs()
    {
        StoreConnection({"Test", "127.0.0.1", "/docs", "tester", "", Server.Port()}, "secret");
        Start({Local / "queued"});
    }

    /// For the next listing.
    void AbortItWhileTheServerHoldsIt()
    {
        Server.Once("LIST", {.Hold = true});
        WhenServerHolds([this] {
            ExpectBusyAndNothingRefused("while it runs");
            Find<QAction>(Form(), "Abbrechen1").trigger();
            QCoreApplication::processEvents();
            ExpectBusyAndNothingRefused("after the abort, while its transfer goes on");
            Server.Release();
        });
    }

    void ExpectBusyAndNothingRefused(const std::string& when)
    {
        SCOPED_TRACE(when);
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
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty()) << "offered: " << PrintToString(offered);
    }

    /// And then the window works as before.
    void ExpectIdleShowing(const Strings& rows, const Strings& rowsListed)
    {
        EXPECT_TRUE(WaitUntil([this] {
            return !IsEnabled("Abbrechen1") && IsEnabled("Aktualisieren1") &&
                   Panel(StatusDisplay::OperationPanel).empty();
        }));
        EXPECT_EQ(Shown(RemoteView()), rows);
        EXPECT_THAT(LogLinesWith("Canceled By User"), SizeIs(1));
        App->Link.Logbook.Clear();

        PressKey(Qt::Key_F5);
        EXPECT_EQ(Shown(RemoteView()), rowsListed);
        EXPECT_THAT(LogLinesWith("uisy"), IsEmpty());
    }
};

TEST_F(RunningListing, TheLoginListingIsShownAndCancelledAsAListing)
{
    StartInDocs();
    AbortItWhileTheServerHoldsIt();
    PickConnection();
    AwaitConnected();
    ExpectIdleShowing({".."}, {"..", "b.txt"});
}

TEST_F(RunningListing, ACancelledRefreshLeavesOnlyTheParentRow)
{
    StartInDocs();
    Connect();
    AbortItWhileTheServerHoldsIt();
    PressKey(Qt::Key_F5);
    ExpectIdleShowing({".."}, {"..", "b.txt"});

    Click(Form(), "BitBtn1");
    Settle();
    ASSERT_EQ(ShownFolder(), "/");
    AbortItWhileTheServerHoldsIt();
    PressKey(Qt::Key_F5);
    ExpectIdleShowing({}, {"docs", "a.txt"});
}

TEST_F(RunningListing, AKeepAliveListingIsShownAndCancelledAsAListing)
{
    StartInDocs();
    SetOptions({"CheckBox1"}, {{"Edit9", "1"}});
    Connect();
    AbortItWhileTheServerHoldsIt();
    Await("the keep-alive listing", [this] { return Server.Commands("LIST").size() == 2 && !Server.IsHolding(); });
    ExpectIdleShowing({".."}, {"..", "b.txt"});
}

TEST_F(RunningListing, ALostConnectionIsLoggedInTheWordsOfTheLog)
{
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        if (!App)
            Start();
        Run(german ? "Deutsch1" : "English1");
        Connect();
        Server.Once("LIST", {.CloseBefore = true});
        PressKey(Qt::Key_F5);
        EXPECT_THAT(LogLinesWith(" stopped: "), ElementsAre("Listing stopped: the connection was lost."));
        EXPECT_THAT(LogLinesWith("Anzeigen"), IsEmpty());
    }
}

} // namespace
