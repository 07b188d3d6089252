// The executable as it is shipped, driven from outside by keyboard.

#include "components/KKeey.h"
#include "components/KReg.h"
#include "core/Connections.h"
#include "core/Product.h"
#include "core/SavedQueues.h"
#include "platform/Shell.h"
#include "tests/e2e/Desktop.h"
#include "tests/support/Files.h"
#include "tests/support/FtpServer.h"
#include "tests/support/RealServers.h"
#include "tests/support/Wait.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/resource.h>

using namespace testing;
namespace fs = std::filesystem;

namespace {

/// For a folder that another process is filling.
bool Holds(const std::string& folder, const FileTree& tree)
try {
    return TreeContent(folder) == tree;
} catch (const std::runtime_error&) {
    return false;
}

class Program : public Test
{
protected:
    Program()
    {
        Settings.Firmenname = "Kalvaro";
        Settings.Programmname = "Tessaro";
        PutTree(Local.Path(), Site);
    }

    void StoreConnection(const std::string& port, const std::string& user, const std::string& password,
                         const std::string& folder)
    {
        TKKeey scrambler;
        SetUpScrambler(scrambler, Settings);
        SaveConnections({{"Test", "127.0.0.1", folder, user, scrambler.Encode(password), port}});
        Settings.Push("CurrentConnection", "0");
    }

    void StoreConnection(const FtpServer& server) { StoreConnection(server.Port(), "tester", "secret", "/"); }

    /// The site as the saved queue that every start loads.
    void StoreQueue()
    {
        SavedQueues queues({});
        const std::vector entries = {QueueEntry::ForPath(Local / "index.html", "\\"),
                                     QueueEntry::ForPath(Local / "empty", "\\"),
                                     QueueEntry::ForPath(Local / "site/film.bin", "\\site\\"),
                                     QueueEntry::ForPath(Local / "site/Bücher/a b.txt", "\\site\\Bücher\\")};
        Settings.PushAll({{"lastqueue", queues.Add("site", entries)}, {"queueonstart", "1"}});
        queues.Write();
    }

    void Start(const Words& command = {TESSARO_PROGRAM})
    {
        Running.emplace(command, Screen.Display());
        Main = Screen.AwaitFocus(MsgTitle);
    }

    void Connect()
    {
        Screen.Press({"ctrl+b"});
        Screen.AwaitFocus("Build Connection");
        Screen.Press({"Return"});
        Screen.AwaitFocus(MsgTitle);
    }

    void UploadSite(const TempFolder& serverRoot)
    {
        Screen.PressUntil("ctrl+u", [&] { return Holds(serverRoot.Path(), Site); });
    }

    void AnswerYes()
    {
        Screen.AwaitFocus(MsgTitle, Main);
        Screen.Press({"alt+y"});
    }

    std::optional<int> Exit()
    {
        Screen.Close(Main);
        return Running->ExitCode();
    }

    std::optional<int> ExitWhileConnected()
    {
        Screen.Close(Main);
        AnswerYes();
        return Running->ExitCode();
    }

    /// From the help menu to the queue's, and there up from its end.
    void OpenSaveQueueBox()
    {
        Screen.Press({"alt+question", "Left", "Left", "Up", "Up", "Up", "Return"});
        Screen.AwaitFocus("Save Queue");
    }

    const FileTree Site = {{"index.html", "one\r\ntwo\n"},
                           {"empty", ""},
                           {"site/film.bin", RandomBytes(3'000'000)},
                           {"site/Bücher/a b.txt", "text"}};
    TempFolder Local;
    TKReg Settings;
    Desktop Screen;
    std::optional<Process> Running;
    Desktop::Window Main;
};

TEST_F(Program, UploadsATreeAndDownloadsItAgain)
{
    const RealFtpServer server(FtpServerKind::Vsftpd);
    const TempFolder downloads;
    StoreConnection(server.Port(), server.User(), server.Password(), server.Home());
    Settings.Push("LastDwlFolder", downloads.Path());

    Start({TESSARO_PROGRAM, Local.Path() + '/'});
    Connect();
    UploadSite(server.Root());

    Screen.PressUntil("ctrl+d", [&] { return Screen.Focused() != Main; });
    AnswerYes();
    Screen.AwaitFocus("Download Files / Folders");
    Screen.Press({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return Holds(downloads.Path(), Site); }));

    Screen.AwaitFocus(MsgTitle);
    EXPECT_EQ(ExitWhileConnected(), 0);
}

TEST_F(Program, ASecondStartHandsItsPathsOver)
{
    const FtpServer server;
    StoreConnection(server);
    Start();

    // Stopped, the first instance leaves the file for us to see.
    kill(Running->Id(), SIGSTOP);
    EXPECT_EQ(Process({TESSARO_PROGRAM, "index.html", "./empty", "site"}, Screen.Display(), Local.Path()).ExitCode(),
              0);
    const std::string handOffFile = DataFolderPath() + "AddFile.tmp";
    const fs::path folder = fs::canonical(Local.Path());
    EXPECT_EQ(FileContent(handOffFile), (folder / "index.html\r\r\n").string() + (folder / "empty\r\r\n").string() +
                                            (folder / "site\r\r\n").string());
    kill(Running->Id(), SIGCONT);

    const Desktop::Window countBox = Screen.AwaitFocus(MsgTitle, Main);
    EXPECT_FALSE(fs::exists(handOffFile));
    Screen.Press({"Return"});
    Screen.AwaitFocus(MsgTitle, countBox);
    Connect();
    UploadSite(server.Root());
}

TEST_F(Program, ASecondStartWithoutPathsRestoresTheWindow)
{
    Start();
    Screen.Minimise(Main);
    EXPECT_EQ(Process({TESSARO_PROGRAM}, Screen.Display()).ExitCode(), 0);
    EXPECT_EQ(Screen.AwaitFocus(MsgTitle), Main);
    EXPECT_EQ(Exit(), 0);
}

TEST_F(Program, AfterAKillDuringAnUploadTheNextStartHasItsConnectionAndQueue)
{
    FtpServer server;
    server.Once("STOR film.bin", {.StallAfter = 100'000});
    StoreConnection(server);
    StoreQueue();

    Start();
    Connect();
    Screen.PressUntil("ctrl+u", [&] { return server.IsHolding(); });
    kill(Running->Id(), SIGKILL);
    EXPECT_EQ(Running->ExitCode(), std::nullopt);
    server.DropConnections();
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionsOpen() == 0; }));
    for (const char* name : {"index.html", "empty", "site"})
        ASSERT_GT(fs::remove_all(server.Root() / name), 0u); // so that there is nothing to ask about

    Start();
    Connect();
    UploadSite(server.Root());
    Screen.AwaitFocus(MsgTitle);
    EXPECT_EQ(ExitWhileConnected(), 0);
}

// A kill may come at any moment of a download that replaces a file: as the new file begins, while it grows, or as it
// takes the older one's place. Each leaves the older file or the new one whole, and beside it at most the part of the
// run that was killed, which the next run takes away: a start of the new file, or the older one that it has just
// replaced.
TEST_F(Program, KillsDuringAReplacingDownloadLeaveTheOlderFileOrTheNewAndNoPartForGood)
{
    FtpServer server;
    const std::string newer = RandomBytes(3'000'000, 3);
    const std::string older = RandomBytes(200'000, 4);
    PutFile(server.Root() / "big", newer);
    server.On("RETR big", {.Trickle = std::chrono::milliseconds(2), .TrickleBytes = 16 * 1024});
    StoreConnection(server);
    const TempFolder downloads;
    // A download asks all the same, with that answer preselected.
    Settings.PushAll({{"LastDwlFolder", downloads.Path()}, {"onfileexists", "2"}});

    const auto download = [&] {
        Start();
        Connect();
        Screen.PressUntil("ctrl+d", [&] { return Screen.Focused() != Main; });
        AnswerYes();
        Screen.AwaitFocus("Download Files / Folders");
        Screen.Press({"Return"});
        Screen.AwaitFocus(MsgTitle, Main);
        Screen.Press({"Return"});
    };
    // From as the transfer begins to a while after it has ended, which takes some 400 ms.
    for (const int moment : {0, 100, 200, 300, 400, 600}) {
        PutFile(downloads / "big", older);
        const std::size_t transfers = server.Commands("RETR").size();
        download();
        ASSERT_TRUE(WaitUntil([&] { return server.Commands("RETR").size() > transfers; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment));
        kill(Running->Id(), SIGKILL);
        EXPECT_EQ(Running->ExitCode(), std::nullopt);
        server.DropConnections();
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionsOpen() == 0; }));

        FileTree left = TreeContent(downloads.Path());
        EXPECT_TRUE(left["big"] == older || left["big"] == newer)
            << moment << " ms: " << left["big"].size() << " bytes";
        left.erase("big");
        EXPECT_LE(left.size(), 1u) << moment << " ms";
        if (!left.empty()) {
            EXPECT_EQ(left.begin()->first, ".big.tessaro.part") << moment << " ms";
            EXPECT_TRUE(newer.starts_with(left.begin()->second) || left.begin()->second == older) << moment << " ms";
        }
    }

    PutFile(downloads / "big", older);
    download();
    EXPECT_TRUE(WaitUntil([&] { return Holds(downloads.Path(), {{"big", newer}}); }));
    Screen.AwaitFocus(MsgTitle);
    EXPECT_EQ(ExitWhileConnected(), 0);
}

TEST_F(Program, AKillInTheMiddleOfASaveLosesNoQueue)
{
    StoreQueue();
    const std::string queues = FileContent(DataFolderPath() + "Queue.dat");
    const Words command = {TESSARO_PROGRAM, Local / "index.html"};

    // No signal of ours could be timed so well: the system kills the program at the byte where a file passes its limit.
    Start(command);
    OpenSaveQueueBox();
    const rlimit noCoreFile = {0, 0}, half = {queues.size() / 2, queues.size() / 2};
    prlimit(Running->Id(), RLIMIT_CORE, &noCoreFile, nullptr);
    prlimit(Running->Id(), RLIMIT_FSIZE, &half, nullptr);
    Screen.Press({"x", "Return"});
    EXPECT_EQ(Running->ExitCode(), std::nullopt);
    // Nor the start of the new file that it was writing.
    EXPECT_EQ(TreeContent(DataFolderPath()), (FileTree{{"Queue.dat", queues}, {"Tessaro.lock", ""}}));
    EXPECT_THAT(Settings.Pop("lastqueue"), StartsWith("site "));

    Start(command);
    OpenSaveQueueBox();
    Screen.Press({"y", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return Settings.Pop("lastqueue").starts_with("y "); }));
    EXPECT_THAT(SavedQueues::Read().Names(), ElementsAre(StartsWith("site "), StartsWith("y ")));
}

TEST_F(Program, SavesKilledAgainAndAgainLeaveNoDraftAndTakeNoLookalike)
{
    StoreQueue();
    // Large enough that the settings outgrow any limit under which the queues still fit.
    Settings.Push("padding", std::string(20'000, 'x'));
    const std::string queueFile = DataFolderPath() + "Queue.dat", settingsFile = ConfigHome() + "Kalvaro/Tessaro.conf";
    const FileTree lookalikes = {{"Queue.dat.bak", "mine"},
                                 {".tessaro-123", "mine"},
                                 {".Queue.dat.tessaro-1x", "mine"},
                                 {".Queue.dat.tessaro-123", "mine"}};
    PutTree(DataFolderPath(), lookalikes);
    // Each of the two folders holds one file that the program replaces.
    const auto drafts = [&](const std::string& file) {
        int count = 0;
        for (const auto& [name, content] : TreeContent(fs::path(file).parent_path()))
            count += name.find(".tessaro-") != name.npos && lookalikes.count(name) == 0 ? 1 : 0;
        return count;
    };
    const auto killedSaving = [&](const std::string& name, std::size_t limit) {
        Start({TESSARO_PROGRAM, Local / "index.html"});
        OpenSaveQueueBox();
        const rlimit noCoreFile = {0, 0}, fileSize = {limit, limit};
        prlimit(Running->Id(), RLIMIT_CORE, &noCoreFile, nullptr);
        prlimit(Running->Id(), RLIMIT_FSIZE, &fileSize, nullptr);
        Screen.Press({name, "Return"});
        EXPECT_EQ(Running->ExitCode(), std::nullopt);
    };

    for (const char* name : {"a", "b"}) {
        killedSaving(name, fs::file_size(queueFile) / 2);
        EXPECT_EQ(drafts(queueFile), 0) << name;
    }
    // Queue.dat is written whole this time, and the settings are not.
    for (const char* name : {"c", "d"}) {
        killedSaving(name, fs::file_size(settingsFile) / 2);
        EXPECT_EQ(drafts(queueFile), 0) << name;
        EXPECT_EQ(drafts(settingsFile), 0) << name;
    }

    Start({TESSARO_PROGRAM, Local / "index.html"});
    OpenSaveQueueBox();
    Screen.Press({"e", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return Settings.Pop("lastqueue").starts_with("e "); }));
    EXPECT_EQ(drafts(queueFile), 0);
    EXPECT_EQ(drafts(settingsFile), 0);
    for (const auto& [name, content] : lookalikes)
        EXPECT_EQ(FileContent(DataFolderPath() + name), content) << name;
    EXPECT_THAT(SavedQueues::Read().Names(),
                ElementsAre(StartsWith("site "), StartsWith("c "), StartsWith("d "), StartsWith("e ")));
    EXPECT_EQ(Exit(), 0);
}

TEST_F(Program, AShortcutThatCannotBeRewrittenBringsUpNoBoxAtStartAndIsLeftAsItIs)
{
    const std::string folder = TKReg::GetDirDesktop();
    const std::string shortcut = folder + ProductName + ".desktop";
    const std::string content = "of the user's own making\n";
    PutFile(shortcut, content);
    StoreConnection("21", "tester", "secret", "/"); // so that the connections dialog has nothing to say either
    // The flag stops root too: on the file it forbids the rewrite, on the folder the new file beside it.
    for (const std::string& locked : {shortcut, folder}) {
        SCOPED_TRACE(locked);
        if (std::string refusal; !SetImmutable(locked, true, &refusal))
            GTEST_SKIP() << refusal;
        const auto unlock = qScopeGuard([&] { SetImmutable(locked, false); });
        Start();
        // A box in front would take the click on the first menu, and the keys too.
        Screen.Click(Main, 20, 10);
        Screen.Press({"Down", "Return"});
        Screen.AwaitFocus("Build Connection");
        Screen.Press({"Escape"});
        EXPECT_EQ(Screen.AwaitFocus(MsgTitle), Main);
        EXPECT_THAT(Screen.VisibleWindows(Running->Id()), ElementsAre(Main));
        EXPECT_EQ(Exit(), 0);
        EXPECT_EQ(FileContent(shortcut), content);
    }
}

TEST_F(Program, InstalledItRunsFromAReadOnlyPrefixAsAnOrdinaryUser)
{
    const auto run = [](const Words& command) { EXPECT_EQ(Process(command).ExitCode(), 0) << command.front(); };
    const TempFolder prefix;
    // From the top folder, it would overwrite the manifest of a real installation.
    run({TESSARO_CMAKE, "--install", TESSARO_BUILD "/app", "--prefix", prefix.Path()});
    EXPECT_THAT(TreeContent(prefix.Path()), ElementsAre(Key("bin/tessaro"), Key("share/applications/tessaro.desktop"),
                                                        Key("share/icons/hicolor/scalable/apps/tessaro.svg")));
    run({"desktop-file-validate", prefix / "share/applications/tessaro.desktop"});

    run({"chmod", "-R", "a=rX", prefix.Path()});
    const auto makeRemovable = qScopeGuard([&] { run({"chmod", "-R", "u+w", prefix.Path()}); });
    Words command = {prefix / "bin/tessaro"};
    if (getuid() == 0) {
        run({"chown", "-R", "nobody", HomeFolder()});
        command = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig=KILL", command[0]};
    }
    Start(command);
    EXPECT_EQ(Exit(), 0);
    EXPECT_NE(Settings.Pop("w"), ""); // the window's width
}

} // namespace
