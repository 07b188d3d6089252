#include "tests/core/Rig.h"

using namespace testing;

namespace {

using Downloading = CoreTest;

const std::string Big = RandomBytes(300'000);

} // namespace

TEST_F(Downloading, WalksFilesBeforeFoldersAndReportsTheDeepestFirst)
{
    PutRemote({{"pub/x/a", "a"}, {"pub/x/B", "b"}, {"pub/x/s/c", "c"}, {"pub/top", "t"}, {"pub/other", "o"}});
    Connect("/pub");
    Opts.LowerCase = true;
    Download({"..", "x", "top"});

    EXPECT_EQ(Downloaded(), (FileTree{{"x/a", "a"}, {"x/b", "b"}, {"x/s/c", "c"}, {"top", "t"}}));
    EXPECT_THAT(Server.Commands("CWD"), ElementsAre("CWD /pub/x", "CWD /pub/x/s", "CWD /pub"));
    EXPECT_THAT(LogText(), HasSubstr("Download completed (/pub/x/s).\nDownload completed (/pub/x)."));
    EXPECT_THAT(User.AskedAbout, IsEmpty());
    EXPECT_EQ(Settings.Pop("LastDwlFolder"), Target.Path());

    Download({".."}); // stands for everything
    EXPECT_EQ(Downloaded().size(), 5);
}

TEST(DownloadRules, EachRuleLeavesTheRightBytesWithAndWithoutSize)
{
    const std::tuple<FileAction, std::string, std::string> cases[] = {
        {FileAction::Skip, "old", "old"},
        {FileAction::Overwrite, "a longer one", "abcdef"},
        {FileAction::OverwriteIfSizeDiffers, "123456", "123456"},
        {FileAction::OverwriteIfSizeDiffers, "", "abcdef"},
        {FileAction::Append, "12", "12cdef"},
        {FileAction::Append, "1234567", "1234567"},
    };
    for (const bool sizeWorks : {true, false}) {
        for (const auto& [answer, before, after] : cases) {
            Rig rig;
            rig.PutRemote({{"f", "abcdef"}});
            PutFile(rig.Target / "f", before);
            if (!sizeWorks)
                rig.Server.On("SIZE", {.Reply = "502 No"});
            rig.Connect();
            rig.User.FileAnswer = answer;
            rig.Download({"f"});
            EXPECT_EQ(rig.Downloaded()["f"], after) << rig.LogText();
            EXPECT_EQ(rig.Server.Commands("SIZE").size(), 1);
        }
    }
}

TEST_F(Downloading, ASkippedFolderTakesAllBelowItButNoSibling)
{
    PutRemote({{"a/1", "1"}, {"a/b/2", "2"}, {"a/b/c/3", "3"}, {"a/bc/4", "4"}, {"a/a/5", "5"}});
    PutTree(Target.Path(), {{"a/b/keep", "k"}, {"a/bc/keep", "k"}});
    Connect();
    User.SkipsFolder = "/a/b/";
    Download({"a"});

    EXPECT_THAT(Downloaded(),
                UnorderedElementsAre(Key("a/b/keep"), Key("a/bc/keep"), Key("a/1"), Key("a/bc/4"), Key("a/a/5")));
    EXPECT_THAT(User.AskedAbout, UnorderedElementsAre(Target / "a/", Target / "a/b/", Target / "a/bc/"));
}

TEST_F(Downloading, SkipForAllFoldersIsObeyed)
{
    PutRemote({{"a/1", "1"}, {"b/only/2", "2"}, {"c/3", "3"}, {"new/4", "4"}});
    PutTree(Target.Path(), {{"a/keep", "k"}, {"b/keep", "k"}, {"c/keep", "k"}});
    Connect();
    User.SkipsFolder = "/";
    User.ForAll = true;
    Download({"a", "b", "c", "new"});

    EXPECT_THAT(Downloaded(), UnorderedElementsAre(Key("a/keep"), Key("b/keep"), Key("c/keep"), Key("new/4")));
    EXPECT_EQ(User.AskedAbout.size(), 1);
}

TEST_F(Downloading, AHostileServerCannotWriteOutsideTheTarget)
{
    PutRemote({{"d/12:30", "abc"}, {"evil", "abc"}});
    Connect();
    User.DownloadFolder = Target / "in/here";
    const Strings unsafe = {"../evil", "/evil", "..\\evil", "c:evil", "a/b"};
    std::string listing = ListLine("12:30") + ListLine("", true) + ListLine("..", true) + ListLine("../..", true);
    for (const std::string& name : unsafe)
        listing += ListLine(name);
    Server.Once("LIST", {.Listing = listing});
    Server.OnNth(2, "PWD", {.Reply = "257 \"/../../up\""});
    Server.OnNth(3, "PWD", {.Reply = "257 \"/../../up\""});
    Download({"d"});

    EXPECT_EQ(Downloaded(), (FileTree{{"in/here/d/12:30", "abc"}}));
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR 12:30"));
    for (const std::string& name : unsafe)
        EXPECT_THAT(LogText(), HasSubstr("Skipped " + name));
}

TEST_F(Downloading, AFolderWithSomethingGivenUpIsNotCalledCompleted)
{
    PutRemote({{"t/a/deep/bad", "1"},
               {"t/locked/f", "2"},
               {"t/unlisted/f", "3"},
               {"t/fine/f", "4"},
               {"t/partly/f", "5"},
               {"t/poison/f", "6"}});
    Connect("/t");
    Server.On("RETR bad", {.Reply = "550 No"});
    Server.On("CWD /t/locked", {.Reply = "550 No"});
    std::map<std::string, FtpAction> listings = {{"CWD /t/unlisted", {.Reply = "550 No"}},
                                                 {"CWD /t/partly", {.FinalReply = "226 Output truncated to 1 matches"}},
                                                 {"CWD /t/poison", {.CloseBefore = true}}};
    Server.SetHook([listings, folder = std::string()](const std::string& command, int) mutable {
        if (command.starts_with("CWD"))
            folder = command;
        return command == "LIST" ? listings[folder] : FtpAction{};
    });
    Download({"a", "locked", "unlisted", "fine", "partly", "poison"});

    EXPECT_EQ(Downloaded(), (FileTree{{"fine/f", "4"}, {"partly/f", "5"}}));
    const std::string log = LogText();
    for (const char* what : {"/t/a/deep/bad (550 No)", "folder /t/locked", "folder /t/unlisted",
                             "part of folder /t/partly", "folder /t/poison"})
        EXPECT_THAT(log, HasSubstr(std::string("$Given up: ") + what));
    EXPECT_THAT(log, HasSubstr("Download completed (/t/fine)"));
    EXPECT_EQ(log.find("Download completed"), log.rfind("Download completed"));
}

TEST(DownloadResume, ItsOwnStumpIsCompletedAndAnOlderFileNeverResumedOnto)
{
    const std::map<std::string, std::function<void(FtpServer&)>> cases = {
        {"cut before the command", [](FtpServer& server) { server.Once("RETR", {.CloseBefore = true}); }},
        {"last reply lost", [](FtpServer& server) { server.Once("RETR", {.CloseUnanswered = true}); }},
        {"short, yet called a success",
         [](FtpServer& server) { server.Once("RETR", {.Listing = Big.substr(0, 999)}); }},
        {"short, and no SIZE",
         [](FtpServer& server) {
             server.On("SIZE", {.Reply = "502 No"});
             server.Once("RETR", {.Listing = Big.substr(0, 999)});
         }},
        {"restart accepted and ignored",
         [](FtpServer& server) {
             server.Once("RETR", {.Listing = Big.substr(0, 999), .FinalReply = "451 Failed"});
             server.On("REST", {.Reply = "350 Restarting"});
         }},
        {"no restart",
         [](FtpServer& server) {
             server.Once("RETR", {.Listing = Big.substr(0, 999), .FinalReply = "451 Failed"});
             server.On("REST", {.Reply = "502 No"});
         }},
    };
    for (const auto& [name, arrange] : cases) {
        Rig rig;
        rig.PutRemote({{"f", Big}});
        PutFile(rig.Target / "f", "older");
        rig.Connect();
        rig.User.FileAnswer = FileAction::Overwrite;
        arrange(rig.Server);
        rig.Download({"f"});
        EXPECT_TRUE(rig.Downloaded()["f"] == Big) << name << '\n' << rig.LogText();
        EXPECT_THAT(rig.LogText(), Not(HasSubstr("Given up"))) << name;
        EXPECT_EQ(rig.User.AskedAbout.size(), 1) << name;
    }
}

TEST_F(Downloading, ATryThatGetsFurtherIsNotCounted)
{
    PutRemote({{"f", Big}});
    Connect();
    Server.On("RETR", {.StallAfter = 40'000});
    QTimer line;
    QObject::connect(&line, &QTimer::timeout, [this] {
        if (Server.IsHolding() && Link.Ftp.KFTP.TransferredBytes() == 40'000)
            Server.DropConnections();
    });
    line.start(1);
    Download({"f"});

    EXPECT_TRUE(Downloaded()["f"] == Big) << LogText();
    EXPECT_EQ(Server.Commands("REST").size(), 7);
}

TEST_F(Downloading, ACancelledRunLeavesNothingToTheNext)
{
    PutRemote({{"d/big", Big}, {"other", "o"}});
    Connect();
    Server.Once("RETR big", {.StallAfter = 1000});
    WhenHeld([this] { Link.Connection.Cancel(); });
    Download({"d"});
    EXPECT_THAT(LogText(), AllOf(HasSubstr("Download canceled by user."), Not(HasSubstr("Download completed"))));

    ASSERT_TRUE(WaitUntil([this] { return Link.State.Connected; }));
    EXPECT_EQ(Link.Folder.CurrentRemoteDir(), "/d");
    Connect();
    Download({"other"});
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR other"));
}
