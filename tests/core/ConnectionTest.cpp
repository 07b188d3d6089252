#include "core/Navigator.h"
#include "core/RemoteEditor.h"
#include "core/UploadEngine.h"
#include "platform/Shell.h"
#include "tests/core/Rig.h"
#include "tests/support/Processes.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace testing;
using namespace std::chrono_literals;

namespace {

using Connecting = CoreTest;

struct Browsing : CoreTest {
    Navigator Navigation{Link};
};

struct Editing : CoreTest {
    Editing()
    {
        Opts.Editor = Editor.Path;
        PutRemote({{"w/Queue.dat", "old"}});
        Connect("/w");
        User.Meanwhile = [this, questions = 0]() mutable {
            if (++questions == 2) {
                Copy = Editor.NextStart().at(1);
                PutFile(Copy, FileContent(Copy) + " and new");
                WhileEditing();
            }
        };
    }
    void Edit() { EditRemoteFile(Link, Select({"Queue.dat"}).front()); }

    RecordingProgram Editor{Local / "my editor"};
    std::function<void()> WhileEditing = [] {};
    std::string Copy;
};

} // namespace

TEST_F(Connecting, ARetriedConnectStillEntersTheStoredFolder)
{
    PutRemote({{"first/f", ""}, {"second/f", ""}});
    Connect("/first");
    Server.OnFirst(2, FtpServer::Greeting, {.CloseBefore = true});
    Connect("/second");
    ASSERT_TRUE(WaitUntil([this] { return Link.Connection.IsUsable(); }));
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/second");
}

TEST_F(Connecting, AConnectionThatClosesDuringTheLoginPauseNeverCountsAsConnected)
{
    Session link(Lang, Opts, User, {.Login = 200ms});
    Server.On("PASS", {.CloseAfter = true});
    link.Connection.Connect({"", "127.0.0.1", "/", "u", Scrambler.Encode("p"), Server.Port()}, Scrambler);
    EXPECT_FALSE(WaitUntil([&] { return link.State.Connected && !link.Ftp.IsOpen(); }, 500ms));
}

TEST_F(Connecting, AProxyWithoutANameIsNotBypassed)
{
    Opts.Proxy = "";
    BeginConnect();
    EXPECT_EQ(Server.ConnectionsAccepted(), 0);
    EXPECT_THAT(LogText(), HasSubstr("$Error"));
}

TEST(LostConnection, AnOperationResumesWithinTheBudgetOrEndsWithItsQueue)
{
    const struct {
        bool Resume;
        int FailingConnects;
        bool Resumes;
    } cases[] = {{true, 2, true}, {true, 3, false}, {false, 0, false}};
    for (const auto& [resume, failingConnects, resumes] : cases) {
        Rig rig;
        rig.Opts.Resume = resume;
        rig.Opts.Reconnects = 2;
        rig.Connect();
        rig.Server.Once("STOR b", {.CloseBefore = true});
        rig.Server.OnFirst(failingConnects, FtpServer::Greeting, {.Delay = 30ms, .Reply = "421 Too many users"});
        for (const char* name : {"a", "b", "c"})
            rig.Enqueue(name, name);
        rig.Upload();

        EXPECT_EQ(rig.QueuedNames(), resumes ? Strings{} : Strings({"b", "c"})) << rig.LogText();
        EXPECT_EQ(rig.LogText().find("$Upload stopped") == std::string::npos, resumes);
        EXPECT_EQ(rig.Server.ConnectionsAccepted(), resume ? 4 : 1);
        EXPECT_TRUE(rig.Link.MayStart());
    }
}

TEST_F(Connecting, AServerThatHangsUpAfterEveryLoginExhaustsTheBudgetToo)
{
    Enqueue("f", "");
    Opts.Reconnects = 2;
    Session link(Lang, Opts, User, {.Login = 0ms, .Reconnect = 1s, .Resume = 500ms});
    link.Connection.Connect({"", "127.0.0.1", "/", "u", Scrambler.Encode("p"), Server.Port()}, Scrambler);
    ASSERT_TRUE(WaitUntil([&] { return link.State.Connected; }));
    Server.Once("STOR", {.CloseBefore = true});
    QTimer hangUp;
    QObject::connect(&hangUp, &QTimer::timeout, [&] {
        if (link.Ftp.ConnectionNumber() > 1 && link.Connection.IsUsable())
            link.Ftp.Abort();
    });
    hangUp.start(1);
    UploadEngine::Upload(link, Queue);
    EXPECT_EQ(Server.ConnectionsAccepted(), 4);
    EXPECT_EQ(Queue.Count(), 1);
}

TEST_F(Connecting, ALoginRefusedAtTheReconnectEndsTheOperationAndIsNobodysCancel)
{
    PutRemote({{"f", "1"}});
    Connect();
    Server.Once("RETR", {.CloseBefore = true});
    Server.Once("PASS", {.Reply = "530 Too many clients"});
    Download({"f"});
    EXPECT_THAT(LogText(), AllOf(HasSubstr("$Download stopped"), Not(HasSubstr("By User"))));
}

TEST_F(Connecting, KeepAliveDuringAQuestionLeavesTheOperationAlone)
{
    PutRemote({{"f", "old"}});
    Opts.KeepAliveEvery = 1;
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    User.Meanwhile = [this] {
        Server.ClearCommands();
        ASSERT_TRUE(WaitUntil([this] { return !Server.Commands().empty(); }));
        EXPECT_THAT(Server.Commands(), Each("PWD"));
    };
    Enqueue("f", "new\n");
    Upload();
    EXPECT_EQ(Remote(), (FileTree{{"f", "new\n"}}));
}

TEST_F(Browsing, TheListNeverShowsTheRowsOfAnotherFolder)
{
    PutRemote({{"a/b/f", ""}, {"top", ""}});
    Connect();
    Server.On("LIST", {.Reply = "550 No"});
    Navigation.Refresh();
    EXPECT_THAT(RowNames(), ElementsAre("a", "top")) << "the same folder keeps its rows";

    Navigation.GoTo("a");
    EXPECT_THAT(RowNames(), ElementsAre(".."));
    Navigation.GoUp();
    EXPECT_THAT(RowNames(), IsEmpty());
    EXPECT_FALSE(Link.Folder.AwaitsListing()) << "or the poll would try for ever";

    Server.ClearScript();
    Server.Once("LIST", {.Hold = true});
    WhenHeld([this] {
        Link.Connection.Cancel();
        Server.Release();
    });
    Navigation.GoTo("/a");
    EXPECT_THAT(RowNames(), ElementsAre(".."));

    Link.Connection.Cancel(); // with nothing running
    Navigation.GoTo("b");
    EXPECT_THAT(RowNames(), ElementsAre("..", "f"));
}

TEST_F(Browsing, TheFolderIsKnownWithoutTheServersHelp)
{
    PutRemote({{"a/b/f", ""}});
    Connect();
    for (const char* reply : {"550 No", "257 somewhere"}) {
        Server.On("PWD", {.Reply = reply});
        Navigation.GoTo("a/b");
        EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/a/b");
        Navigation.GoTo("missing");
        Navigation.GoUp();
        EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/a");
        EXPECT_THAT(RowNames(), ElementsAre("..", "b"));
        Navigation.GoTo("/");
    }
}

TEST_F(Browsing, ARenameIsDroppedWhenTheReconnectEndsUpElsewhere)
{
    const FileTree tree = {{"w/f", "mine"}, {"f", "another"}};
    PutRemote(tree);
    Connect("/w");
    User.Typed = {"g"};
    User.Meanwhile = [this] {
        Server.Once("CWD", {.Reply = "450 Not now"});
        Server.DropConnections();
        ASSERT_TRUE(WaitUntil([this] { return !Link.State.Connected; }));
    };
    Navigation.AskAndRename(Select({"f"}).front());
    EXPECT_EQ(Remote(), tree);
    EXPECT_THAT(LogText(), HasSubstr("$Nothing was done"));
}

// Only the server's 550 to both questions, SIZE for a file and CWD for a folder, shows that a new name is free.
TEST_F(Browsing, ARenameIsSentOnlyWhereTheServerSaysThatTheNameIsFree)
{
    const FileTree tree = {{"ren/a.txt", "file A"}, {"ren/sub/dir/x", "x"}};
    Connect();
    const std::tuple<std::string, FtpAction, std::string> answers[] = {
        {"SIZE", {.Reply = "500 Unknown command."}, "might replace an entry (the server does not say whether "},
        {"SIZE", {.Reply = "213 5"}, "would replace "},
        {"CWD sub/new.txt", {.Reply = "450 Not now."}, "might replace an entry (the server does not say whether "},
    };
    for (const auto& [command, answer, why] : answers) {
        SCOPED_TRACE(command + ": " + why);
        std::filesystem::remove_all(Server.Root() / "ren");
        PutRemote(tree);
        Navigation.GoTo("/ren");
        Link.Logbook.Clear();
        Server.Once(command, answer);
        User.Typed = {"sub/new.txt"};
        Navigation.AskAndRename(Select({"a.txt"}).front());
        EXPECT_EQ(Remote(), tree);
        EXPECT_THAT(LogText(), AllOf(HasSubstr("$Nothing was done: renaming a.txt to sub/new.txt " + why),
                                     Not(HasSubstr("RNFR"))));
    }
    User.Typed = {"sub/new.txt"};
    Navigation.AskAndRename(Select({"a.txt"}).front());
    EXPECT_EQ(Remote(), (FileTree{{"ren/sub/new.txt", "file A"}, {"ren/sub/dir/x", "x"}}));
}

// A link that leads nowhere shows only in the listing of its folder. Where that listing does not arrive, because the
// server refuses it or the data folder has no room for it, or where it admits leaving entries out, nothing says that
// the name is free.
TEST_F(Browsing, ARenameIsNotSentWhereTheListingOfTheNewNamesFolderShowsNotAll)
{
    PutRemote({{"ren/a.txt", "file A"}});
    Connect("/ren");
    // Made after the listing, which does not show it.
    const std::string link = Server.Root() / "ren/gone";
    fs::create_symlink("nowhere", link);
    // A server that takes "-a" for a path is asked again without it.
    Server.On("LIST -a", {.Reply = "550 No such file or directory."});
    User.Typed = {"gone"};
    Navigation.AskAndRename(Select({"a.txt"}).front());
    EXPECT_THAT(LogText(), HasSubstr("$Nothing was done: renaming a.txt to gone would replace gone"));

    const std::string folder = DataFolder();
    const SmallFileSystem disk(folder, 64 << 10);
    const std::pair<const char*, FtpAction> listings[] = {
        {"refused", {.Reply = "425 Cannot open data connection."}},
        {"partial", {.Listing = ListLine("a.txt"), .FinalReply = "226 Listing truncated."}},
        {"no room", {}},
    };
    for (const auto& [what, listing] : listings) {
        SCOPED_TRACE(what);
        Server.ClearScript();
        Server.On("LIST", listing);
        if (listing.Reply.empty() && !listing.Listing) {
            if (!disk.Holds())
                GTEST_SKIP() << disk.WhyNot();
            std::ofstream filler(folder + "filler", std::ios::binary);
            for (const std::string block(4096, 'x'); filler.write(block.data(), block.size());)
                filler.flush();
        }
        Link.Logbook.Clear();
        User.Typed = {"gone"};
        Navigation.AskAndRename(Select({"a.txt"}).front());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(FileContent(Server.Root() / "ren/a.txt"), "file A");
        EXPECT_THAT(LogText(), AllOf(HasSubstr("$Nothing was done: renaming a.txt to gone might replace an entry (the "
                                               "server does not say whether gone exists)"),
                                     Not(HasSubstr("RNFR"))));
    }
}

// CWD finds a folder of the new name. Where the server does not come back, the list follows it.
TEST_F(Browsing, AfterARenameCheckThatCannotGoBackTheListShowsWhereTheServerIs)
{
    const FileTree tree = {{"ren/a.txt", "file A"}, {"ren/sub/dir/x", "x"}};
    PutRemote(tree);
    Connect("/ren");
    Server.Once("CWD /ren", {.Reply = "550 Not now."});
    User.Typed = {"sub/dir"};
    Navigation.AskAndRename(Select({"a.txt"}).front());
    EXPECT_EQ(Remote(), tree);
    EXPECT_THAT(LogText(), HasSubstr("$Nothing was done: renaming a.txt to sub/dir would replace sub/dir (the server "
                                     "did not go back to /ren)"));
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/ren/sub/dir");
    EXPECT_THAT(RowNames(), ElementsAre("..", "x"));

    // Where the server says nothing of where it stayed, no rows are left for a later command to act on elsewhere.
    Navigation.GoTo("/ren");
    Server.Once("CWD /ren", {.Reply = "550 Not now."});
    Server.On("PWD", {.Reply = "500 Not now."});
    User.Typed = {"sub/dir"};
    Navigation.AskAndRename(Select({"a.txt"}).front());
    EXPECT_EQ(Remote(), tree);
    EXPECT_THAT(LogText(), HasSubstr("(the server did not go back to /ren, and does not say where it is, so its "
                                     "entries are not known)"));
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "");
    EXPECT_THAT(RowNames(), IsEmpty());

    // Its rows, listed again, have no folder to come back to after a CWD.
    Link.Folder.RefreshRemoteList();
    User.Typed = {"y"};
    Navigation.AskAndRename(Select({"x"}).front());
    EXPECT_EQ(Remote(), tree);
    EXPECT_THAT(LogText(),
                HasSubstr("$Nothing was done: renaming x to y might replace an entry (the server does not say "
                          "which folder it is in)"));
}

TEST_F(Editing, TheCopyIsPrivateAndGoesBackEvenAfterAnIdleDrop)
{
    WhileEditing = [this] {
        const auto folder = std::filesystem::path(Copy).parent_path();
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
        Server.DropConnections();
    };
    Server.Once("RETR", {.Listing = "o"}); // short, yet called a success
    Edit();
    EXPECT_EQ(Remote(), (FileTree{{"w/Queue.dat", "old and new"}}));
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

TEST_F(Editing, AStoreCutShortIsCompletedThoughItHasChangedTheServersFile)
{
    Server.Once("STOR", {.CutAfter = 2});
    Edit();
    EXPECT_EQ(Remote(), (FileTree{{"w/Queue.dat", "old and new"}}));
    EXPECT_THAT(Server.Commands("STOR"), SizeIs(2));
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

// A listing style that is not understood gives rows without a size.
TEST_F(Editing, AShortCopyOfARowWithoutASizeIsFetchedAgainOrNeverGoesBack)
{
    Server.On("LIST", {.Listing = "-rw-r--r-- 1 u g ? Jan 01  2020 Queue.dat\r\n"});
    ASSERT_TRUE(Link.Folder.RefreshRemoteList());
    ASSERT_EQ(Select({"Queue.dat"}).front().Size(), std::nullopt);
    Server.Once("RETR", {.Listing = "o"});
    Edit();
    EXPECT_EQ(Remote(), (FileTree{{"w/Queue.dat", "old and new"}}));

    Server.On("SIZE", {.Reply = "502 No"});
    User.Meanwhile = [] { ADD_FAILURE() << "a copy that cannot be checked is not to be edited"; };
    Edit();
    EXPECT_EQ(Remote(), (FileTree{{"w/Queue.dat", "old and new"}}));
    EXPECT_THAT(LogText(), HasSubstr("the server tells no size to check the copy against"));
}

TEST_F(Editing, AFailedUploadKeepsTheCopyAndAFailedRetrievalEndsTheCommand)
{
    Server.On("STOR", {.Reply = "553 No"});
    Edit();
    EXPECT_EQ(FileContent(Copy), "old and new");
    EXPECT_THAT(LogText(), HasSubstr("kept in " + Copy));
    std::filesystem::remove(Copy);
    std::filesystem::remove(std::filesystem::path(Copy).parent_path());

    Server.On("RETR", {.Reply = "550 No"});
    User.Meanwhile = [] { ADD_FAILURE() << "there is nothing to edit"; };
    Edit();
    EXPECT_TRUE(Link.MayStart());
}
