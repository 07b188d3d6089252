#include "core/FolderCounter.h"
#include "tests/core/Rig.h"

#include <QElapsedTimer>

using namespace testing;
using namespace std::chrono_literals;

namespace {

using Deleting = CoreTest;

struct Counting : CoreTest {
    CountFigures Count(const Strings& names)
    {
        CountFigures last;
        FolderCounter::CountSelection(Link, Select(names), [&](const CountFigures& figures) { last = figures; });
        return last;
    }
};

} // namespace

TEST_F(Deleting, RemovesFilesFirstAndThenFoldersDeepestFirst)
{
    PutRemote({{"w/a/f1", "1"}, {"w/a/b/f2", "2"}, {"w/top", "t"}, {"w/keep", "k"}});
    Connect("/w");
    Delete({"..", "a", "top"});

    EXPECT_EQ(Remote(), (FileTree{{"w/keep", "k"}}));
    EXPECT_THAT(Server.Commands("DELE"), ElementsAre("DELE top", "DELE f1", "DELE f2"));
    EXPECT_THAT(Server.Commands("RMD"), ElementsAre("RMD /w/a/b", "RMD /w/a"));
    EXPECT_THAT(RowNames(), ElementsAre("..", "keep"));
}

TEST(DeleteSafety, NothingOutsideTheSelectionIsTouchedWhateverTheServerDoes)
{
    const std::map<std::string, std::function<void(FtpServer&)>> cases = {
        {"cannot enter", [](FtpServer& server) { server.On("CWD /w/a", {.Reply = "550 No"}); }},
        {"cannot list", [](FtpServer& server) { server.On("LIST", {.Reply = "550 No"}); }},
        {"says yes and stays", [](FtpServer& server) { server.On("CWD /w/", {.Reply = "250 OK"}); }},
        {"no PWD", [](FtpServer& server) { server.On("PWD", {.Reply = "550 No"}); }},
        {"PWD names the parent", [](FtpServer& server) { server.On("PWD", {.Reply = "257 \"/w\""}); }},
        {"cannot come back",
         [](FtpServer& server) {
             server.Once("DELE", {.CloseBefore = true});
             server.On("CWD /w/a", {.Reply = "550 No"});
             server.Once("CWD /w/a", {});
         }},
        {"names that lead away",
         [](FtpServer& server) {
             server.Once("LIST",
                         {.Listing = "total 12\r\n" + ListLine("../f") + ListLine("", true) + ListLine("../b", true)});
         }},
        {"a folder row among the files",
         [](FtpServer& server) { server.Once("LIST", {.Listing = ListLine("f") + " " + ListLine("b", true)}); }},
    };
    const FileTree outside = {{"f", "1"}, {"w/f", "2"}, {"w/b/f", "3"}, {"a/f", "4"}};
    for (const auto& [name, arrange] : cases) {
        Rig rig;
        rig.PutRemote(outside);
        rig.PutRemote({{"w/a/f", "x"}, {"w/a/b/g", "x"}});
        rig.Connect("/w");
        arrange(rig.Server);
        rig.Delete({"a"});
        EXPECT_THAT(rig.Remote(), IsSupersetOf(outside)) << name << '\n' << rig.LogText();
        EXPECT_THAT(rig.Server.Commands("DELE 12"), IsEmpty());
        EXPECT_FALSE(rig.Link.State.Busy());
    }
}

TEST_F(Deleting, CancelKeepsTheConnectionAndReturnsToTheStart)
{
    PutRemote({{"a/1", "1"}, {"a/2", "2"}});
    Connect();
    Server.Once("DELE", {.Hold = true});
    WhenHeld([this] {
        Link.Connection.Cancel();
        EXPECT_FALSE(Link.MayStart()) << "the walk is still on the stack";
        Server.Release();
    });
    Delete({"a"});

    EXPECT_EQ(Remote().size(), 1);
    EXPECT_THAT(Server.Commands("RMD"), IsEmpty());
    EXPECT_THAT(RowNames(), ElementsAre("a"));
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);
    EXPECT_THAT(LogText(), AllOf(HasSubstr("Deletion canceled by user."), HasSubstr("$Process Canceled By User")));
}

TEST_F(Deleting, AWalkThatWaitsForItsServerNeverGoesOnAtAnother)
{
    const FileTree tree = {{"a/1", "1"}, {"a/2", "2"}};
    PutRemote(tree);
    FtpServer other;
    PutTree(other.Root().Path(), tree);
    Opts.Reconnects = Options::UnlimitedReconnects;
    Connect();
    Server.RefuseConnections();
    Server.Once("DELE", {.CloseBefore = true});
    When([this] { return LogText().find("Reconnect (-3)") != std::string::npos; },
         [&] {
             Link.Connection.Connect({"", "127.0.0.1", "/a", "u", Scrambler.Encode("p"), other.Port()}, Scrambler);
         });
    Delete({"a"});

    ASSERT_TRUE(WaitUntil([this] { return Link.State.Connected && Link.Connection.IsUsable(); }));
    EXPECT_EQ(TreeContent(other.Root().Path()), tree);
    EXPECT_EQ(RowNames().size(), 3);
}

TEST_F(Counting, AddsUpATreeAndLeavesOutWhatItCannotEnter)
{
    PutRemote({{"w/a/1", "12"}, {"w/a/b/2", "123"}, {"w/a/locked/3", "1"}, {"w/top", "1234"}, {"w/other", "1"}});
    Connect("/w");
    Server.On("CWD /w/a/locked", {.Reply = "550 No"});
    const CountFigures figures = Count({"..", "a", "top"});

    EXPECT_EQ(std::tuple(figures.CountFiles, figures.CountFolders, figures.CountBytes), std::tuple(3, 3, 9));
    EXPECT_TRUE(figures.Done);
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/w");
    EXPECT_THAT(LogText(), HasSubstr("$Given up: folder /w/a/locked"));
}

TEST_F(Counting, AFolderThatLeadsBackIsNotWalkedForEver)
{
    PutRemote({{"w/loop/1", "1"}});
    Connect("/w");
    Server.On("CWD /w/", {.Reply = "250 OK"});
    EXPECT_EQ(Count({"loop"}).CountFolders, 1);
    EXPECT_THAT(LogText(), HasSubstr("$Given up: folder /w/loop (the server went to /w instead)"));
}

TEST_F(Counting, StopsWhenAskedAndLeavesTheProgramIdle)
{
    PutRemote({{"a/b/1", "1"}});
    Connect();
    Server.Once("LIST", {.Hold = true});
    WhenHeld([this] {
        Link.State.RequestAbort();
        Server.Release();
    });
    EXPECT_FALSE(Count({"a"}).Done);
    EXPECT_THAT(Server.Commands("CWD"), ElementsAre("CWD /a"));
    EXPECT_TRUE(Link.MayStartOnline());
}

// A count waits for the listing of a folder only so long, however its lines trickle: it stops, says why, and the
// connection is opened again, in the folder where the count began.
TEST_F(Counting, AListingThatTricklesPastItsBoundStopsTheCount)
{
    PutRemote({{"a/b/1", "1"}});
    Connect();
    std::string listing;
    for (int line = 0; line < 240; ++line)
        listing += "-rw-r--r-- 1 u g 1 Jan 01 09:00 f" + std::to_string(line) + "\r\n";
    Server.Once("LIST", {.Listing = listing, .Trickle = 250ms, .TrickleBytes = listing.size() / 240});
    const int connections = Server.ConnectionsAccepted();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Count({"a"}).Done);
    EXPECT_LT(clock.elapsed(), 30'000); // the listing alone would take a minute
    EXPECT_THAT(LogText(), HasSubstr("$Counting stopped: /a was not listed in time."));
    ASSERT_TRUE(WaitUntil([this] { return Link.Connection.IsUsable(); }));
    EXPECT_EQ(Server.ConnectionsAccepted(), connections + 1);
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/");
    EXPECT_EQ(RowNames(), Strings{"a"});
    EXPECT_TRUE(Link.MayStartOnline());
}
