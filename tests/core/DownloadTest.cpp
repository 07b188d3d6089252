#include "core/Batch.h"
#include "tests/core/Rig.h"
#include "tests/support/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace testing;
namespace fs = std::filesystem;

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
    // A file that ends otherwise than the server's file does at that place is no start of it, and is left as it was.
    const std::tuple<FileAction, std::string, std::string, int> cases[] = {
        {FileAction::Skip, "old", "old", 1},
        {FileAction::Overwrite, "a longer one", "abcdef", 1},
        {FileAction::OverwriteIfSizeDiffers, "123456", "123456", 1},
        {FileAction::OverwriteIfSizeDiffers, "", "abcdef", 1},
        {FileAction::Append, "ab", "abcdef", 1},
        {FileAction::Append, "a2", "a2", Batch::MostTries},
        {FileAction::Append, "1234567", "1234567", 1},
    };
    for (const bool sizeWorks : {true, false}) {
        for (const auto& [answer, before, after, tries] : cases) {
            Rig rig;
            rig.PutRemote({{"f", "abcdef"}});
            PutFile(rig.Target / "f", before);
            if (!sizeWorks)
                rig.Server.On("SIZE", {.Reply = "502 No"});
            rig.Connect();
            rig.User.FileAnswer = answer;
            rig.Download({"f"});
            EXPECT_EQ(rig.Downloaded()["f"], after) << rig.LogText();
            EXPECT_EQ(rig.Server.Commands("SIZE").size(), tries) << before;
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
        EXPECT_EQ(rig.Downloaded().size(), 1) << name;
        EXPECT_THAT(rig.LogText(), Not(HasSubstr("Given up"))) << name;
        EXPECT_EQ(rig.User.AskedAbout.size(), 1) << name;
    }
}

// Every transfer breaks after 40,000 bytes, and each try that brings new bytes is not counted, whether the size of the
// file is known or not.
TEST(DownloadResume, ATryThatGetsFurtherIsNotCounted)
{
    for (const bool sized : {true, false}) {
        Rig rig;
        rig.PutRemote({{"f", Big}});
        if (!sized) {
            rig.Server.On("SIZE", {.Reply = "502 No"});
            rig.Server.On("LIST", {.Listing = "-rw-r--r-- 1 u g ? Jan 01  2020 f\r\n"});
        }
        rig.Connect();
        rig.Server.On("RETR", {.StallAfter = 40'000});
        QTimer line;
        QObject::connect(&line, &QTimer::timeout, [&rig] {
            if (rig.Server.IsHolding() && rig.Link.Ftp.KFTP.TransferredBytes() == 40'000)
                rig.Server.DropConnections();
        });
        line.start(1);
        rig.Download({"f"});

        EXPECT_TRUE(rig.Downloaded()["f"] == Big) << (sized ? "sized\n" : "no size\n") << rig.LogText();
        EXPECT_EQ(rig.Server.Commands("REST").size(), 8) << (sized ? "sized" : "no size");
    }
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

namespace {

/// The lines of the log that tell which file was tried how, and how it ended.
Strings StepLines(const std::string& log)
{
    Strings lines;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        for (const char* start : {"Download ", "Append ", "Overwrite ", "$Given up: "}) {
            if (line.starts_with(start) && !line.starts_with("Download c"))
                lines.push_back(line);
        }
    }
    return lines;
}

const std::string Stalling = RandomBytes(1'000'000, 5);
const std::string FirstHalf = Stalling.substr(0, 500'000);
const std::string Large = RandomBytes(3'000'000, 6);
const std::string Older = RandomBytes(500'000, 7);

/// Every transfer of these files breaks off at their first megabyte, however far in it begins: the server stops
/// there, and the line goes as soon as the program has all that came before.
class CutAtOneMegabyte
{
public:
    CutAtOneMegabyte(Rig& rig, const Strings& names)
    {
        rig.Server.SetHook([names, expected = Expected, offset = std::int64_t()](const std::string& command,
                                                                                 int) mutable -> FtpAction {
            if (command.starts_with("REST "))
                offset = std::stoll(command.substr(5));
            if (!command.starts_with("RETR ") || std::ranges::count(names, command.substr(5)) == 0)
                return {};
            *expected = std::max<std::int64_t>(1'000'000 - std::exchange(offset, 0), 0);
            return {.StallAfter = *expected};
        });
        QObject::connect(&Line, &QTimer::timeout, [&rig, expected = Expected] {
            if (rig.Server.IsHolding() && rig.Link.Ftp.KFTP.TransferredBytes() == *expected)
                rig.Server.DropConnections();
        });
        Line.start(1);
    }

private:
    const std::shared_ptr<std::atomic<std::int64_t>> Expected = std::make_shared<std::atomic<std::int64_t>>(-1);
    QTimer Line;
};

} // namespace

// A server accepts REST and sends the file from byte 0 all the same, and every transfer of the file stalls after half
// a megabyte, until the time-out: whatever was at the target before, the first half twice never counts as the file.
// Each try is logged by what it does to the user's file: the append rule adds to it, whether the bytes go to its end
// or into a whole file beside it, and the replace rule writes over it, whether the part beside starts or resumes.
struct StartOver {
    const char* Name;
    std::optional<std::string> Before;
    FileAction Answer;
    Strings Transfers;
    /// A "%" stands for the local path.
    Strings Steps;
    /// Where the transfers after the first stall.
    std::int64_t LaterStall = 500'000;
};

void PrintTo(const StartOver& run, std::ostream* out)
{
    *out << run.Name;
}

struct StartingOver : TestWithParam<StartOver> {
};

TEST_P(StartingOver, AResumeThatSendsTheFileFromItsStartIsNeverTakenForItsEnd)
{
    const StartOver& run = GetParam();
    Rig rig;
    rig.PutRemote({{"stall.bin", Stalling}, {"next", "n"}});
    if (run.Before)
        PutFile(rig.Target / "stall.bin", *run.Before);
    rig.Opts.Timeout = 1;
    rig.Connect();
    rig.User.FileAnswer = run.Answer;
    rig.Server.On("REST", {.Reply = "350 Restarting."});
    rig.Server.On("RETR stall.bin", {.StallAfter = run.LaterStall});
    rig.Server.Once("RETR stall.bin", {.StallAfter = 500'000});
    rig.Download({"stall.bin", "next"});

    // Only the first half ever came. It is kept where it can be built on; an older file is replaced by nothing less
    // than the whole one.
    const std::string kept = run.Answer == FileAction::Overwrite ? *run.Before : FirstHalf;
    EXPECT_TRUE(rig.Downloaded() == (FileTree{{"stall.bin", kept}, {"next", "n"}}))
        << rig.Downloaded().size() << " files, stall.bin of " << rig.Downloaded()["stall.bin"].size() << " bytes";
    EXPECT_THAT(rig.Server.Commands("RE"), ElementsAreArray(run.Transfers));
    Strings steps = run.Steps;
    for (std::string& step : steps) {
        if (const auto mark = step.find('%'); mark != step.npos)
            step.replace(mark, 1, rig.Target / "stall.bin");
    }
    EXPECT_EQ(StepLines(rig.LogText()), steps) << rig.LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Each, StartingOver,
    Values(
        StartOver{"TheUsersFirstHalfByTheAppendRule",
                  FirstHalf,
                  FileAction::Append,
                  {"REST 495904", "RETR stall.bin", "RETR stall.bin", "RETR stall.bin", "RETR next"},
                  {"Download stall.bin.", "Append stall.bin %.", "Download stall.bin.", "Append stall.bin %.",
                   "Download stall.bin.", "Append stall.bin %.", "$Given up: /stall.bin (426 Timeout).",
                   "Download next."}},
        StartOver{"TheUsersFirstHalfStaysWhileTheWholeFileComesBesideIt",
                  FirstHalf,
                  FileAction::Append,
                  {"REST 495904", "RETR stall.bin", "RETR stall.bin", "RETR stall.bin", "RETR next"},
                  {"Download stall.bin.", "Append stall.bin %.", "Download stall.bin.", "Append stall.bin %.",
                   "Download stall.bin.", "Append stall.bin %.", "$Given up: /stall.bin (426 Timeout).",
                   "Download next."},
                  200'000},
        StartOver{"ItsOwnStumpOfANameThatDidNotExist",
                  std::nullopt,
                  FileAction::Skip,
                  {"RETR stall.bin", "REST 495904", "RETR stall.bin", "RETR stall.bin", "RETR stall.bin", "RETR next"},
                  {"Download stall.bin.", "Download stall.bin.", "Append stall.bin %.", "Download stall.bin.",
                   "Overwrite stall.bin %.", "Download stall.bin.", "Overwrite stall.bin %.",
                   "$Given up: /stall.bin (426 Timeout).", "Download next."}},
        StartOver{"ItsOwnStumpBesideAnOlderFileByTheOverwriteRule",
                  "older",
                  FileAction::Overwrite,
                  {"RETR stall.bin", "REST 495904", "RETR stall.bin", "RETR stall.bin", "RETR stall.bin", "RETR next"},
                  {"Download stall.bin.", "Overwrite stall.bin %.", "Download stall.bin.", "Overwrite stall.bin %.",
                   "Download stall.bin.", "Overwrite stall.bin %.", "Download stall.bin.", "Overwrite stall.bin %.",
                   "$Given up: /stall.bin (426 Timeout).", "Download next."}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(Downloading, AReplacingDownloadThatBreaksLeavesTheOlderFileAsItWas)
{
    PutRemote({{"big", Large}, {"new", Large}, {"next", "n"}});
    PutFile(Target / "big", Older);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    const CutAtOneMegabyte cut(*this, {"big", "new"});
    Download({"big", "new", "next"});

    // Nothing of the new file is left beside the older one, while a name that did not exist keeps its stump.
    EXPECT_TRUE(Downloaded() == (FileTree{{"big", Older}, {"new", Large.substr(0, 1'000'000)}, {"next", "n"}}))
        << Downloaded().size() << " files";
    // The walk takes the files last to first. A resume that breaks off before any new byte asks for fewer bytes
    // again the next time.
    Strings transfers = {"RETR next"};
    for (const std::string name : {"new", "big"}) {
        transfers.push_back("RETR " + name);
        for (const char* offset : {"995904", "997952", "998976"})
            transfers.insert(transfers.end(), {std::string("REST ") + offset, "RETR " + name});
    }
    EXPECT_THAT(Server.Commands("RE"), ElementsAreArray(transfers));

    Strings steps = {"Download next."};
    for (const std::string name : {"new", "big"}) {
        const std::string path = Target / name;
        steps.push_back("Download " + name + '.');
        if (name == "big")
            steps.push_back("Overwrite big " + path + '.');
        // Each resume of the part beside the older file goes on writing over that file.
        const std::string step = name == "big" ? "Overwrite " : "Append ";
        for (int failures = 0; failures < Batch::MostTries; ++failures)
            steps.insert(steps.end(), {"Download " + name + '.', step + name + ' ' + path + '.'});
        steps.push_back("$Given up: /" + name + " (426 Connection closed.).");
    }
    EXPECT_EQ(StepLines(LogText()), steps);
}

TEST_F(Downloading, AReplacingDownloadGrowsBesideTheOlderFileAndTakesItsPlaceOnceWhole)
{
    PutRemote({{"big", Large}});
    PutFile(Target / "big", Older);
    chmod((Target / "big").c_str(), 0640);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    Server.Once("RETR big", {.StallAfter = 1'000'000});
    FileTree meanwhile;
    When([this] { return Server.IsHolding() && Link.Ftp.KFTP.TransferredBytes() == 1'000'000; },
         [this, &meanwhile] {
             meanwhile = Downloaded();
             Server.DropConnections();
         });
    Download({"big"});

    // What a kill of the program at that moment leaves: the older file as it was, and beside it a hidden start of the
    // new one, under a name of its own.
    ASSERT_EQ(meanwhile.size(), 2);
    EXPECT_TRUE(meanwhile["big"] == Older);
    const auto& [part, content] = *meanwhile.begin();
    EXPECT_EQ(part, ".big.tessaro.part");
    EXPECT_TRUE(Large.starts_with(content));

    EXPECT_TRUE(Downloaded() == (FileTree{{"big", Large}})) << Downloaded().size() << " files";
    EXPECT_EQ(fs::status(Target / "big").permissions(), fs::perms(0640));
    EXPECT_THAT(Server.Commands("RE"), ElementsAre("RETR big", "REST 995904", "RETR big"));
    EXPECT_THAT(LogText(), Not(HasSubstr("Given up")));
}

namespace {

/// Keeps a folder from taking new files while it lives, while its files stay writable: by its mode, and for root by
/// the immutable flag.
class ClosedFolder
{
public:
    explicit ClosedFolder(std::string path) : Path(std::move(path))
    {
        chmod(Path.c_str(), 0555);
        Immutable = SetImmutable(Path, true);
    }
    ~ClosedFolder()
    {
        if (Immutable)
            SetImmutable(Path, false);
        chmod(Path.c_str(), 0700);
    }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

    bool Holds() const { return Immutable || geteuid() != 0; }

private:
    std::string Path;
    bool Immutable = false;
};

} // namespace

// Where nothing can be put beside it, the new file arrives in the program's own folder, and the older one is
// written over only once the new one is whole: a download that breaks leaves it as it was.
TEST_F(Downloading, AFolderThatTakesNoNewFileKeepsTheOlderFileUntilTheNewOneIsWhole)
{
    PutRemote({{"big", Large}, {"broken", Large}});
    PutFile(Target / "big", Older);
    PutFile(Target / "broken", Older);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    const std::string cache = std::string(getenv("XDG_CACHE_HOME")) + "/Kalvaro/Tessaro";
    FileTree meanwhile;
    Server.Once("RETR big", {.StallAfter = 1'000'000});
    When([this] { return Server.IsHolding() && Link.Ftp.KFTP.TransferredBytes() == 1'000'000; },
         [this, &meanwhile, &cache] {
             meanwhile = TreeContent(cache);
             meanwhile.merge(Downloaded());
             Server.DropConnections();
         });
    {
        const ClosedFolder closed(Target.Path());
        if (!closed.Holds())
            GTEST_SKIP() << "this file system cannot close a folder to root";
        Download({"big"});
        const CutAtOneMegabyte cut(*this, {"broken"});
        Download({"broken"});
    }
    ASSERT_EQ(meanwhile.size(), 3);
    EXPECT_TRUE(meanwhile["big"] == Older && meanwhile["broken"] == Older);
    EXPECT_TRUE(Large.starts_with(meanwhile[".big.tessaro.part"]));
    EXPECT_TRUE(Downloaded() == (FileTree{{"big", Large}, {"broken", Older}})) << Downloaded().size() << " files";
    EXPECT_EQ(TreeContent(cache), FileTree{});
    EXPECT_THAT(LogText(), AllOf(HasSubstr("Given up: /broken"), Not(HasSubstr("Given up: /big"))));
}

// A new file in a folder that takes none is given up with the system's reason.
TEST_F(Downloading, ANewFileThatItsFolderDoesNotTakeIsGivenUpWithTheSystemsReason)
{
    PutRemote({{"f", "content"}});
    Connect();
    {
        const ClosedFolder closed(Target.Path());
        if (!closed.Holds())
            GTEST_SKIP() << "this file system cannot close a folder to root";
        Download({"f"});
    }
    const std::string reason = std::system_category().message(geteuid() == 0 ? EPERM : EACCES);
    EXPECT_THAT(LogText(), HasSubstr("$Given up: /f (Unable to open local file " + (Target / "f") + ": " + reason));
    EXPECT_EQ(Downloaded(), FileTree{});
}

// A file with a second name is written over where it is, and on a disk that has no room for its new content as well
// as for the part, it stays as it was under both names, and the log says why.
TEST_F(Downloading, AFileWrittenOverInPlaceOutlivesAFullDisk)
{
    const SmallFileSystem disk(Target.Path(), 4'000'000);
    if (!disk.Holds())
        GTEST_SKIP() << disk.WhyNot();
    PutRemote({{"big", Large}});
    PutFile(Target / "big", Older);
    ASSERT_EQ(link((Target / "big").c_str(), (Target / "second").c_str()), 0);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    Download({"big"});

    EXPECT_TRUE(Downloaded() == (FileTree{{"big", Older}, {"second", Older}})) << Downloaded().size() << " files";
    EXPECT_THAT(LogText(), HasSubstr("$Given up: /big (cannot put it in place of " + (Target / "big") +
                                     ": No space left on device)."));
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR big"));
}

TEST_F(Downloading, ACancelledReplacementLeavesTheOlderFileAndNothingBesideIt)
{
    PutRemote({{"big", Large}});
    PutFile(Target / "big", Older);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    Server.Once("RETR big", {.StallAfter = 300'000});
    WhenHeld([this] { Link.Connection.Cancel(); });
    Download({"big"});

    EXPECT_TRUE(Downloaded() == (FileTree{{"big", Older}})) << Downloaded().size() << " files";
    EXPECT_THAT(LogText(), HasSubstr("Download canceled by user."));
}

// A resume goes wrong: the server honours REST at the wrong place until the stump would have the file's size, or
// sends the whole file after it and calls that a success. The first cannot be told from a first half that is no start
// of the file, and is given up at once; after the second, every whole fetch stalls. The user's first half is all that
// may stay.
TEST(DownloadResume, AFailedResumeIsTakenBackAndNeverVouchesForAStumpOfTheRightSize)
{
    for (const FtpAction& first :
         {FtpAction{.Listing = Stalling.substr(400'000), .StallAfter = 500'000}, FtpAction{.Listing = Stalling}}) {
        Rig rig;
        rig.PutRemote({{"stall.bin", Stalling}});
        PutFile(rig.Target / "stall.bin", FirstHalf);
        rig.Opts.Timeout = 1;
        rig.Connect();
        rig.User.FileAnswer = FileAction::Append;
        rig.Server.On("RETR stall.bin", {.StallAfter = 200'000});
        rig.Server.Once("RETR stall.bin", first);
        rig.Download({"stall.bin"});

        const std::string trace = first.StallAfter ? "at the wrong place" : "all of it after the stump";
        EXPECT_TRUE(rig.Downloaded() == (FileTree{{"stall.bin", FirstHalf}}))
            << trace << ": " << rig.Downloaded().size() << " files, " << rig.Downloaded()["stall.bin"].size();
        // One resume, and whole fetches after it, wherever the server began.
        EXPECT_THAT(rig.Server.Commands("REST"), ElementsAre("REST 495904")) << trace;
        EXPECT_THAT(rig.Server.Commands("RETR"), SizeIs(Ge(3))) << trace;
        EXPECT_THAT(rig.LogText(), HasSubstr("$Given up: /stall.bin")) << trace;
    }
}

// Content that repeats cannot tell by itself where a server began. Every transfer breaks after 700,000 bytes, and the
// user has the first megabyte: where its end shows where the server began, a server that begins at the offset has
// the file completed; where it is a run of zeros, nothing is built on it, and the user's megabyte stays as it was, as
// it does where the server answers REST and sends from byte 0.
TEST(DownloadResume, RepeatingContentIsCompletedWhereItShowsThatTheServerHonoursTheOffsetAndNeverMadeWrong)
{
    constexpr std::size_t size = 3'000'000;
    // Whether the stump's end shows where a server began.
    const std::tuple<const char*, std::string, bool> contents[] = {
        {"zeros", std::string(size, '\0'), false},
        {"a 4 KiB piece repeated", Repeated(RandomBytes(4096, 8), size), true},
        {"zeros and then other bytes", std::string(1'200'000, '\0') + RandomBytes(size - 1'200'000, 9), false},
    };
    for (const auto& [name, content, telling] : contents) {
        for (const bool honoured : {true, false}) {
            Rig rig;
            rig.PutRemote({{"f", content}});
            const std::string stump = content.substr(0, 1'000'000);
            PutFile(rig.Target / "f", stump);
            rig.Connect();
            rig.User.FileAnswer = FileAction::Append;
            if (!honoured)
                rig.Server.On("REST", {.Reply = "350 Restarting."});
            // The 426 comes once the program has read all that came before the break.
            rig.Server.On("RETR f", {.EndDataAfter = 700'000});
            rig.Download({"f"});

            const std::string trace = std::string(name) + (honoured ? ", honoured" : ", ignored");
            const bool completes = honoured && telling;
            EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", completes ? content : stump}}))
                << trace << ": " << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes";
            EXPECT_EQ(rig.LogText().find("$Given up") == std::string::npos, completes) << trace;
        }
    }
}

// A server that answers REST and sends from byte 0 shows that it ignored the offset wherever in the bytes sent again
// it parts from the stump, not only in the first piece that arrives: a user's start of the file is then completed by a
// whole fetch, and never called no start of it.
TEST(DownloadResume, AServerThatIgnoresTheOffsetIsToldWhereverItsBytesPartFromTheStump)
{
    const std::string content = std::string(10'000, '\0') + RandomBytes(500'000, 10);
    Rig rig;
    rig.PutRemote({{"f", content}});
    PutFile(rig.Target / "f", content.substr(0, 12'048));
    rig.Connect();
    rig.User.FileAnswer = FileAction::Append;
    rig.Server.On("REST", {.Reply = "350 Restarting."});
    rig.Download({"f"});

    EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", content}}))
        << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes";
    EXPECT_THAT(rig.LogText(), Not(HasSubstr("does not go on"))) << rig.LogText();
}

// A stump too short to hold bytes that the server could send again is completed as well.
TEST(DownloadResume, AStumpOfNoneOrOneByteIsCompletedToo)
{
    const std::string content = RandomBytes(10'000, 3);
    for (const std::size_t stump : {0, 1}) {
        Rig rig;
        rig.PutRemote({{"f", content}});
        PutFile(rig.Target / "f", content.substr(0, stump));
        rig.Connect();
        rig.User.FileAnswer = FileAction::Append;
        rig.Download({"f"});
        EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", content}})) << stump << " bytes";
        EXPECT_THAT(rig.LogText(), Not(HasSubstr("Given up"))) << stump << " bytes";
    }
}

// What a resume added while the server could have begun at byte 0 as well is not left to be built on: the file is
// given up after a resume that brought zeros where the file holds other bytes.
TEST(DownloadResume, AFileGivenUpKeepsNothingThatTheServerHasNotVouchedFor)
{
    const std::string content = std::string(1'200'000, '\0') + RandomBytes(1'800'000, 9);
    Rig rig;
    rig.PutRemote({{"f", content}});
    PutFile(rig.Target / "f", content.substr(0, 1'000'000));
    rig.Opts.Timeout = 1;
    rig.Connect();
    rig.User.FileAnswer = FileAction::Append;
    rig.Server.On("REST", {.Reply = "350 Restarting."});
    rig.Server.On("RETR f", {.BreakDataAfter = 1'000});
    rig.Server.Once("RETR f", {.StallAfter = 700'000});
    rig.Download({"f"});

    EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", content.substr(0, 1'000'000)}}))
        << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes";
    EXPECT_THAT(rig.LogText(), HasSubstr("$Given up: /f"));
}

namespace {

/// Keeps a file from being cut or written: by its mode, and for root by the immutable flag.
bool KeepAsItIs(const std::string& path, bool on)
{
    chmod(path.c_str(), on ? 0444 : 0644);
    return geteuid() != 0 || SetImmutable(path, on);
}

} // namespace

// The server's file changes between two tries, so that what the first added to the user's start is to go. Where the
// file cannot be cut just then, that try ends, and the next cuts it before anything else: nothing is built on bytes
// of the older version, nor left with the user's start.
TEST(DownloadResume, BytesOfAnOlderVersionThatCouldNotBeCutOffGoBeforeTheNextTry)
{
    const std::string older = RandomBytes(1'000'000, 51);
    const std::string changed = older.substr(0, 300'000) + RandomBytes(900'000, 52);
    Rig rig;
    rig.PutRemote({{"f", older}});
    const std::string target = rig.Target / "f";
    PutFile(target, older.substr(0, 300'000));
    if (!KeepAsItIs(target, true) || !KeepAsItIs(target, false))
        GTEST_SKIP() << "this file system cannot keep a file from root";
    rig.Connect();
    rig.User.FileAnswer = FileAction::Append;
    // The second SIZE finds the changed file, and the next command lets the user's file be cut again.
    rig.Server.SetHook([&, sizes = 0, retrs = 0, kept = false](const std::string& command, int) mutable -> FtpAction {
        if (std::exchange(kept, false))
            KeepAsItIs(target, false);
        if (command.starts_with("SIZE ") && ++sizes == 2) {
            PutFile(rig.Server.Root() / "f", changed);
            kept = KeepAsItIs(target, true);
        }
        if (command == "RETR f" && ++retrs == 1)
            return {.EndDataAfter = 200'000};
        return {};
    });
    rig.Download({"f"});

    EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", changed}}))
        << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes";
    EXPECT_THAT(rig.LogText(), Not(HasSubstr("Given up")));
    EXPECT_EQ(rig.Server.Commands("SIZE").size(), 3);
}

// A start of zeros cannot show where a server began, so the whole file comes beside it, and is compared with it before
// it takes its place. The comparison of a large file keeps the window going, and what happens meanwhile counts: a
// cancel ends it with the user's start as it was, and a file that the user saves over the start, or a byte added to
// it, is judged as it is then.
TEST(DownloadResume, TheWindowGoesOnWhileAUsersStartIsComparedWithTheWholeFile)
{
    const std::string start(48 << 20, '\0');
    const std::string served = start + RandomBytes(1 << 20, 53);
    const std::string saved = RandomBytes(1000, 54);
    const std::string added = start + static_cast<char>(~served[start.size()]);
    const struct {
        const char* Name;
        std::function<void(Rig&)> Meanwhile;
        std::string After;
        const char* Logged;
    } cases[] = {
        {"cancelled", [](Rig& rig) { rig.Link.Connection.Cancel(); }, start, "Download canceled by user."},
        {"saved over",
         [&saved](Rig& rig) {
             PutFile(rig.Local / "saved", saved);
             fs::rename(rig.Local / "saved", rig.Target / "f");
             rig.User.FileAnswer = FileAction::Skip;
         },
         saved, " now."},
        {"added to",
         [&added](Rig& rig) { std::ofstream(rig.Target / "f", std::ios::binary | std::ios::app) << added.back(); },
         added, "does not go on from the local one"},
    };
    for (const auto& run : cases) {
        Rig rig;
        rig.PutRemote({{"f", served}});
        PutFile(rig.Target / "f", start);
        rig.Connect();
        rig.User.FileAnswer = FileAction::Append;
        const std::string part = rig.Target / ".f.tessaro.part";
        rig.When(
            [&] {
                std::error_code none;
                return fs::file_size(part, none) == served.size() && !rig.Link.Ftp.IsWaiting();
            },
            [&] { run.Meanwhile(rig); });
        rig.Download({"f"});

        EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", run.After}}))
            << run.Name << ": " << rig.Downloaded().size() << " files, f of " << rig.Downloaded()["f"].size()
            << " bytes";
        EXPECT_THAT(rig.LogText(), HasSubstr(run.Logged)) << run.Name;
    }
}

// A file that the user saves under the name while the server takes its time is no part of the download: it is judged
// as one that was there from the start, and stays as it is where the user keeps it.
TEST_F(Downloading, AFileThatAppearsBeforeTheTransferIsJudgedAndNeverWrittenOver)
{
    PutRemote({{"a", "server's"}});
    Connect();
    // The second TYPE is the download's own, after the exists rule has found no file.
    Server.OnNth(2, "TYPE", {.Hold = true});
    WhenHeld([this] {
        PutFile(Target / "a", "the user's own");
        Server.Release();
    });
    Download({"a"});

    EXPECT_EQ(Downloaded(), (FileTree{{"a", "the user's own"}})) << LogText();
    EXPECT_THAT(User.AskedAbout, ElementsAre("a"));
    EXPECT_THAT(Server.Commands("RETR"), IsEmpty());
}

// The first transfer breaks, and before the next try the file at the target is another one: the user has saved a
// file over the download's own start or over the user's start that it completes, or has removed the start. What the
// download had there went with it. What is there now is judged afresh and left as it is, and a name that holds
// nothing any more gets the whole file.
TEST(DownloadResume, AFileInTheTargetsPlaceBetweenTwoTriesIsJudgedAfreshAndLeftAsItIs)
{
    const std::string saved = RandomBytes(200'000, 41);
    const struct {
        const char* Name;
        std::optional<std::string> Before;
        FileAction Answer;
        std::optional<std::string> Meanwhile;
        std::string After;
        std::size_t Questions;
        /// After the path.
        const char* Logged;
    } cases[] = {
        {"its own start, saved over", std::nullopt, FileAction::Skip, saved, saved, 1, " now."},
        {"the user's start, saved over", Big.substr(0, 50'000), FileAction::Append, saved, saved, 2, " now."},
        {"its own start, removed", std::nullopt, FileAction::Skip, std::nullopt, Big, 0, " is no longer there."},
    };
    for (const auto& run : cases) {
        Rig rig;
        rig.PutRemote({{"f", Big}});
        if (run.Before)
            PutFile(rig.Target / "f", *run.Before);
        rig.Connect();
        rig.User.FileAnswer = run.Answer;
        rig.Server.Once("RETR f", {.EndDataAfter = 100'000});
        // The second try begins with its SIZE.
        rig.Server.OnNth(2, "SIZE", {.Hold = true});
        rig.WhenHeld([&] {
            const std::string target = rig.Target / "f";
            if (run.Meanwhile) {
                PutFile(rig.Local / "saved", *run.Meanwhile);
                fs::rename(rig.Local / "saved", target);
            } else {
                fs::remove(target);
            }
            rig.Server.Release();
        });
        rig.Download({"f"});

        EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", run.After}}))
            << run.Name << ": " << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes\n"
            << rig.LogText();
        EXPECT_EQ(rig.User.AskedAbout.size(), run.Questions) << run.Name;
        EXPECT_THAT(rig.LogText(), HasSubstr((rig.Target / "f") + run.Logged)) << run.Name;
    }
}

// A resume ends short, and while the size to judge it by is looked up in a listing, the file changes: the user saves
// another one under the name, or another program writes a shorter content into it in place. What the resume added
// would be cut off again; the file that is there now is judged afresh, and neither cut nor grown.
TEST(DownloadResume, AFileChangedWhileAShortResumeIsJudgedIsNeverCutNorGrown)
{
    const std::string saved = RandomBytes(200'000, 42);
    const std::string shorter = RandomBytes(50'000, 46);
    const struct {
        const char* Name;
        const std::string& Left;
        std::function<void(Rig&)> Change;
    } cases[] = {
        {"saved under the name", saved,
         [&](Rig& rig) {
             PutFile(rig.Local / "saved", saved);
             fs::rename(rig.Local / "saved", rig.Target / "f");
             rig.User.FileAnswer = FileAction::Skip;
         }},
        {"written shorter in place", shorter,
         [&](Rig& rig) { std::ofstream(rig.Target / "f", std::ios::binary | std::ios::trunc) << shorter; }},
    };
    for (const auto& [name, left, change] : cases) {
        Rig rig;
        rig.PutRemote({{"f", Big}});
        PutFile(rig.Target / "f", Big.substr(0, 100'000));
        rig.Server.On("SIZE", {.Reply = "502 No"});
        rig.Connect();
        rig.User.FileAnswer = FileAction::Append;
        rig.Server.Once("RETR f", {.Listing = Big.substr(95'904, 10'000)});
        rig.Server.Once("LIST", {.Hold = true});
        rig.WhenHeld([&] {
            change(rig);
            rig.Server.Release();
        });
        rig.Download({"f"});

        EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", left}}))
            << name << ": " << rig.Downloaded().size() << " files, " << rig.Downloaded()["f"].size() << " bytes\n"
            << rig.LogText();
        // The file saved under the name is skipped, as the user now answers, with no further try.
        if (&left == &saved) {
            EXPECT_THAT(rig.Server.Commands("RE"), ElementsAre("REST 95904", "RETR f"));
        }
    }
}

// A target that is a link to the user's file is that file: it is completed or replaced where the link leads, at the
// first try.
TEST(DownloadRules, ALinkAtTheTargetIsCompletedOrReplacedWhereItLeads)
{
    for (const auto& [answer, before] : {std::pair(FileAction::Append, Big.substr(0, 100'000)),
                                         std::pair(FileAction::Overwrite, std::string("older"))}) {
        Rig rig;
        rig.PutRemote({{"f", Big}});
        PutFile(rig.Local / "real", before);
        fs::create_symlink(rig.Local / "real", rig.Target / "f");
        rig.Connect();
        rig.User.FileAnswer = answer;
        rig.Download({"f"});

        EXPECT_TRUE(FileContent(rig.Local / "real") == Big) << rig.LogText();
        EXPECT_TRUE(fs::is_symlink(rig.Target / "f")) << before;
        EXPECT_THAT(rig.User.AskedAbout, ElementsAre("f")) << before;
        EXPECT_EQ(rig.Server.Commands("SIZE").size(), 1) << rig.LogText();
    }
}

// Between two tries, or while the next one waits for the server, another program writes a shorter content into the
// user's start in place, as a copy onto it does. The bytes beyond its end are gone, also where they were all of the
// server's file and only its last reply was lost: nothing builds on them, and no gap is left before the server's
// bytes. A true start is completed, any other stays as it is.
TEST(DownloadResume, AStartRewrittenShorterInPlaceIsNeverGrownPastAGap)
{
    const std::string other = RandomBytes(50'000, 43);
    const struct {
        const char* Name;
        FtpAction First;
        const char* Held;
    } cases[] = {
        {"broken, then before the try", {.EndDataAfter = 100'000}, "SIZE"},
        {"broken, then during the try", {.EndDataAfter = 100'000}, "REST"},
        {"whole but for its last reply", {.CloseUnanswered = true}, "SIZE"},
    };
    for (const auto& run : cases) {
        for (const bool trueStart : {true, false}) {
            const std::string written = trueStart ? Big.substr(0, 50'000) : other;
            Rig rig;
            rig.PutRemote({{"f", Big}});
            PutFile(rig.Target / "f", Big.substr(0, 100'000));
            rig.Connect();
            rig.User.FileAnswer = FileAction::Append;
            rig.Server.Once("RETR f", run.First);
            rig.Server.OnNth(2, run.Held, {.Hold = true});
            rig.WhenHeld([&] {
                std::ofstream(rig.Target / "f", std::ios::binary | std::ios::trunc) << written;
                rig.Server.Release();
            });
            rig.Download({"f"});

            EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", trueStart ? Big : other}}))
                << run.Name << (trueStart ? ", true start: " : ", other: ") << rig.Downloaded()["f"].size()
                << " bytes\n"
                << rig.LogText();
        }
    }
}

// The same while the server's file changes too: the bytes of its older version are cut off again, and never by
// growing the user's start to where it used to end.
TEST(DownloadResume, ACutForANewVersionNeverGrowsAStartRewrittenShorter)
{
    const std::string other = RandomBytes(50'000, 44);
    const std::string newer = RandomBytes(310'000, 45);
    Rig rig;
    rig.PutRemote({{"f", Big}});
    PutFile(rig.Target / "f", Big.substr(0, 100'000));
    rig.Connect();
    rig.User.FileAnswer = FileAction::Append;
    rig.Server.Once("RETR f", {.EndDataAfter = 100'000});
    rig.Server.OnNth(2, "SIZE", {.Hold = true});
    rig.WhenHeld([&] {
        std::ofstream(rig.Target / "f", std::ios::binary | std::ios::trunc) << other;
        rig.PutRemote({{"f", newer}});
        rig.Server.Release();
    });
    rig.Download({"f"});

    EXPECT_TRUE(rig.Downloaded() == (FileTree{{"f", other}})) << rig.Downloaded()["f"].size() << " bytes\n"
                                                              << rig.LogText();
}
