/*
 * Runs small batches of uploads, downloads, deletes and appends, and single renames, against a
 * test server that breaks off, refuses or stalls, then checks both sides and the log. A Trial lays
 * out its files and connects; its Run does one job and compares what is left. Tests that place a
 * break do a clean run first, whose recorded commands tell where breaks can go, and build a new
 * trial for each one. A single cut has to cost a batch nothing; under random faults a file may
 * stay undone, but the log then has to account for it.
 */
#include "core/Navigator.h"
#include "platform/Clock.h"
#include "tests/core/Rig.h"

#include <filesystem>
#include <random>

using namespace testing;
using namespace std::chrono_literals;

namespace {

/// An append goes onto the start of a file that is already at the target.
enum class Job { Upload, Download, Delete, Append };

const FileTree Site = {{"site/a", RandomBytes(9000, 1)},
                       {"site/empty", ""},
                       {"site/sub/a", RandomBytes(7000, 2)},
                       {"site/sub/deep/b", RandomBytes(5000, 3)}};

/// The same names wherever a step could go astray.
const FileTree Bystanders = {{"a", "1"}, {"b", "2"}, {"site/a", "3"}, {"w/a", "4"}, {"w/sub/a", "5"}};

struct TrialSetup {
    /// The namesake is the start of the file, and the rule for existing files appends to it.
    bool Appending = false;
    bool Passive = false;
};

/// One small batch in /w, and the promises that hold for it whatever happens on the way.
struct Trial : Rig {
    // Kind is set before the body runs, which Uploads() needs from here on. The files are in place
    // before Connect, so the first listing of /w already shows them.
    explicit Trial(Job job, TrialSetup setup = {}) : Kind(job)
    {
        // An append leaves the first 6000 of the 9000 bytes of site/a at the target, so 3000 are
        // still to move; otherwise the namesake holds just "older".
        const bool appending = setup.Appending || job == Job::Append;
        PutRemote(Bystanders);
        PutTree(Uploads() ? Local.Path() : Server.Root() / "w", Site);
        // One file has an older namesake at its target, which a wrong resume would leave standing.
        if (job != Job::Delete)
            PutFile((Uploads() ? Server.Root() / "w" : Target.Path()) + "/site/a",
                    appending ? Site.at("site/a").substr(0, 6000) : "older");
        if (Uploads())
            QueueTools.AddPaths({Local / "site"});
        User.FileAnswer = appending ? FileAction::Append : FileAction::Overwrite;
        if (setup.Passive) {
            // Data connections stay passive once a route through a proxy has asked for them.
            Link.Ftp.KFTP.SetConnectionType(ftpProxy);
            Link.Ftp.KFTP.SetConnectionType(ftpDirect);
        }
        Connect("/w");
    }

    bool Uploads() const { return Kind == Job::Upload || Kind == Job::Append; }

    // Checks what has to hold even after a fault, so an undone file is no failure as long as the
    // log accounts for it. Tests that demand the full result check Unfinished() themselves.
    void Run()
    {
        Uploads() ? Upload() : Kind == Job::Download ? Download({"site"}) : Delete({"site"});
        EXPECT_FALSE(Link.State.Busy() || Link.State.HasRunningOperation());

        FileTree outside = Remote();
        // Takes out the files of the batch: "w/site/a" is looked up as "site/a" once "w/" is cut
        // off. Anything else stays in, such as a stray w/site/x, and makes the comparison fail.
        std::erase_if(outside, [](const auto& file) {
            return file.first.starts_with("w/site/") && Site.contains(file.first.substr(2));
        });
        EXPECT_EQ(outside, Bystanders);
        EXPECT_THAT(Downloaded(), Each(Key(Truly([](const std::string& name) { return Site.contains(name); }))));
        for (const std::string& name : Unfinished())
            EXPECT_TRUE(IsReported(name)) << name;
    }

    // Names the files whose goal is not reached: after a delete those still there, otherwise those
    // that are missing or differ in content. A file moved in part counts as unfinished.
    Strings Unfinished() const
    {
        const FileTree target = Kind == Job::Download ? Downloaded() : TreeContent(Server.Root() / "w");
        Strings names;
        for (const auto& [name, content] : Site) {
            const auto file = target.find(name);
            if (Kind == Job::Delete ? file != target.end() : file == target.end() || file->second != content)
                names.push_back(name);
        }
        return names;
    }

    // A stop or cancel of the whole batch accounts for each file in it; otherwise the log has to
    // name the file or, for downloads and deletes, a folder above it. An upload must also still
    // stand in the queue, whatever the log says.
    bool IsReported(const std::string& name) const
    {
        const std::string log = LogText();
        const auto logged = [&](const std::string& text) { return log.find(text) != std::string::npos; };
        if (Uploads() && std::ranges::count(Queue.Entries(), Local / name, &QueueEntry::FullPath) == 0)
            return false;
        if (logged(" stopped: ") || logged(" canceled by user") || logged("Canceled By User") ||
            logged("$Given up: the server does not confirm"))
            return true;
        if (Uploads())
            return logged("$Given up: " + Local / name + ' ');
        if (Kind == Job::Delete && logged("DELE " + std::filesystem::path(name).filename().string() + ".\n550 "))
            return true;
        return logged("$Given up: /w/" + name) ||
               std::ranges::any_of(FolderAndParents("/w/" + name), [&](std::string folder) {
                   // The paths come as "/w/site/sub/a/", "/w/site/sub/" and so on. Turning the
                   // last slash into the space that ends a path in the log keeps "/w/site/sub"
                   // from matching a longer name such as "/w/site/subway".
                   folder.back() = ' ';
                   return logged("$Given up: folder " + folder);
               });
    }

    const Job Kind;
};

// Tells the commands that use a data connection, where a cut amid the data makes sense. LIST is
// compared whole, the others by their start, because a file name follows.
bool IsTransfer(const std::string& command)
{
    return command == "LIST" || command.starts_with("STOR") || command.starts_with("APPE") ||
           command.starts_with("RETR");
}

// Draws two numbers on each call: a count of 0 to 5999 bytes and the kind of fault. A transfer
// picks from nine kinds, another command from the first five, which need no data.
FtpAction RandomFault(const std::string& command, std::mt19937& random)
{
    const auto bytes = static_cast<std::int64_t>(random() % 6000);
    switch (random() % (IsTransfer(command) ? 9 : 5)) {
    case 0:
        return {.CloseBefore = true};
    case 1:
        return {.CloseUnanswered = true};
    case 2:
        return {.CloseAfter = true};
    case 3:
        return {.Reply = "550 Refused"};
    case 4:
        return {.Hold = true};
    case 5:
        return {.CutAfter = bytes};
    case 6:
        return {.BreakDataAfter = bytes};
    case 7:
        return {.StallAfter = bytes};
    default:
        return {.FinalReply = "451 Failed", .BreakDataAfter = bytes};
    }
}

// A variable that is set but holds no number gives 0 and not the fallback, as Qt's conversion
// does; for the number of batches that means that none run.
int FromEnvironment(const char* name, int otherwise)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : otherwise;
}

struct Sweep : TestWithParam<Job> {
};
using SlowLink = CoreTest;

} // namespace

TEST_P(Sweep, OneCutAnywhereCostsNothing)
{
    // Shows that the job succeeds undisturbed and gives the list of commands to break. A position
    // in that list is the index that the hook waits for, so a trial has to send the same commands
    // up to its cut.
    Trial clean(GetParam());
    clean.Run();
    const Strings commands = clean.Server.Commands();
    ASSERT_THAT(clean.Unfinished(), IsEmpty());

    for (int at = 0; at < std::ssize(commands); ++at) {
        std::vector<FtpAction> cuts = {{.CloseBefore = true}, {.CloseUnanswered = true}, {.CloseAfter = true}};
        if (IsTransfer(commands[at]))
            cuts.insert(cuts.end(), {{.CutAfter = 0}, {.CutAfter = 30}});
        for (const FtpAction& cut : cuts) {
            Trial trial(GetParam());
            trial.Server.SetHook([at, cut](const std::string&, int index) { return index == at ? cut : FtpAction{}; });
            trial.Run();
            EXPECT_THAT(trial.Unfinished(), IsEmpty());
            ASSERT_FALSE(HasFailure()) << "cut at " << at << ", " << commands[at] << '\n' << trial.LogText();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Sweep, Values(Job::Upload, Job::Download, Job::Delete, Job::Append));

// Each command that a transfer sends, broken at its first time, in a batch that also appends to a file begun before.
// "STOR a" is the first file with content to cut.
TEST(Break, ATransferGoesOnFromABreakAtAnyOfItsCommands)
{
    const struct {
        Job Kind;
        bool Passive;
        Strings Commands;
    } table[] = {
        {Job::Download, false, {"PWD", "TYPE", "CWD", "PORT", "LIST", "SIZE", "REST", "RETR"}},
        {Job::Download, true, {"PASV", "LIST", "RETR"}},
        {Job::Upload, false, {"PWD", "TYPE", "CWD", "MKD", "PORT", "LIST", "SIZE", "REST", "RETR", "APPE", "STOR a"}},
        {Job::Upload, true, {"PASV", "LIST", "RETR", "APPE", "STOR a"}},
    };
    const std::pair<const char*, FtpAction> breaks[] = {{"before the command", {.CloseBefore = true}},
                                                        {"before the reply", {.CloseUnanswered = true}},
                                                        {"just after the reply", {.CloseAfter = true}},
                                                        {"amid the data", {.CutAfter = 30}}};
    for (const auto& [kind, passive, commands] : table) {
        const TrialSetup setup = {.Appending = true, .Passive = passive};
        Trial clean(kind, setup);
        clean.Run();
        ASSERT_THAT(clean.Unfinished(), IsEmpty());
        for (const std::string& command : commands) {
            // Without this check, a command that the clean run does not send would leave the break
            // unused, and the failure would show only as a missing second connection.
            ASSERT_THAT(clean.Server.Commands(command), Not(IsEmpty())) << command;
            for (const auto& [when, action] : breaks) {
                if (action.CutAfter && !IsTransfer(command))
                    continue;
                Trial trial(kind, setup);
                trial.Server.Once(command, action);
                trial.Run();
                EXPECT_THAT(trial.Unfinished(), IsEmpty());
                // The first connection and the one after the break. A break that did not happen
                // would leave 1, and a second loss would make it 3.
                EXPECT_EQ(trial.Server.ConnectionsAccepted(), 2);
                ASSERT_FALSE(HasFailure())
                    << command << " broken " << when << (passive ? " in passive mode" : "") << '\n'
                    << trial.LogText();
            }
        }
    }
}

// A rename asks the server about the new name, with SIZE, CWD and a listing, before RNFR and RNTO. Cut at any of its
// commands, it leaves every entry as it was, or has renamed the one entry, and says so where it has not.
TEST(Break, ARenameCutAtAnyOfItsCommandsReplacesNothing)
{
    const FileTree before = {{"w/a", "mine"}, {"w/c", "other"}, {"w/sub/x", "deep"}};
    struct RenameTrial : Rig {
        explicit RenameTrial(const FileTree& tree)
        {
            PutRemote(tree);
            Connect("/w");
        }
        void Rename(const std::string& name)
        {
            User.Typed = {name};
            Navigation.AskAndRename(Select({"a"}).front());
        }
        Navigator Navigation{Link};
    };
    // A name that only the server's answer shows to be taken, and a free one.
    for (const std::string name : {"sub/x", "d"}) {
        RenameTrial clean(before);
        clean.Rename(name);
        const Strings commands = clean.Server.Commands();
        FileTree renamed = before;
        // Takes w/a out of the tree and hands its content to w/d. For "sub/x" the expected tree
        // stays as it was, because that name is taken.
        if (name == "d")
            renamed.insert({"w/d", renamed.extract("w/a").mapped()});
        ASSERT_EQ(clean.Remote(), renamed) << clean.LogText();
        for (int at = 0; at < std::ssize(commands); ++at) {
            std::vector<FtpAction> cuts = {{.CloseBefore = true}, {.CloseUnanswered = true}, {.CloseAfter = true}};
            if (IsTransfer(commands[at]))
                cuts.push_back({.CutAfter = 30});
            for (const FtpAction& cut : cuts) {
                RenameTrial trial(before);
                trial.Server.SetHook(
                    [at, cut](const std::string&, int index) { return index == at ? cut : FtpAction{}; });
                trial.Rename(name);
                const std::string log = trial.LogText();
                // Either tree is right for "d", as a break can fall before or after the server
                // renames. For "sub/x" both are the same, so nothing may change.
                EXPECT_THAT(trial.Remote(), AnyOf(before, renamed));
                if (trial.Remote() == before) {
                    EXPECT_THAT(log, AnyOf(HasSubstr("$Nothing was done"), HasSubstr(" stopped: ")));
                }
                ASSERT_FALSE(HasFailure()) << name << ": cut at " << at << ", " << commands[at] << '\n' << log;
            }
        }
    }
}

// The long run: TESSARO_SOAK_BATCHES=1000 core_tests --gtest_filter='Soak.*'
TEST(Soak, RandomFaultsLoseNothingUnreported)
{
    // Seeds count up, and seed % 4 goes round the jobs in the order of the enumeration: 1 is a
    // download, 4 an upload. A failure prints its seed, from which TESSARO_SOAK_SEED can start
    // again.
    const int firstSeed = FromEnvironment("TESSARO_SOAK_SEED", 1);
    for (int seed = firstSeed; seed < firstSeed + FromEnvironment("TESSARO_SOAK_BATCHES", 90); ++seed) {
        std::mt19937 random(seed);
        Trial trial(static_cast<Job>(seed % 4));
        trial.Opts.Resume = random() % 8 != 0;
        trial.Opts.Reconnects = 1 + static_cast<int>(random() % 5);
        trial.Link.Ftp.KFTP.Timeout = 1;
        // On average one command in 4 to one in 33 fails, depending on the batch. The faults have
        // their own generator, because the timer below draws from random as often as timing has it
        // and would otherwise shift them.
        trial.Server.SetHook(
            [rarity = 4 + random() % 30, faults = std::mt19937(random())](const std::string& command, int) mutable {
                return faults() % rarity == 0 ? RandomFault(command, faults) : FtpAction{};
            });

        // Most stalls pass; some run into the time-out, and some make the user cancel.
        QTimer watch;
        std::int64_t patientUntil = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!trial.Server.IsHolding() || GetTickCount() < patientUntil)
                return;
            // Of the twelve choices, 0 leaves the server holding for 1300 ms, 1 to 3 cancel and
            // release, and the other eight just release. If the hold still stands when the
            // patience ends, a new choice is drawn.
            const auto choice = random() % 12;
            if (choice == 0) {
                patientUntil = GetTickCount() + 1300;
                return;
            }
            if (choice <= 3)
                trial.Link.Connection.Cancel();
            trial.Server.Release();
        });
        watch.start(5);
        trial.Run();
        ASSERT_FALSE(HasFailure()) << "seed " << seed << '\n' << trial.LogText();
    }
}

TEST_F(SlowLink, AFileThatTakesSeveralTimeOutsGoesUpAndDownInOnePiece)
{
    // At 1000 bytes every 50 ms, 160,000 bytes take 8 seconds each way, four times the time-out of
    // 2. The time-out must therefore limit the silence and not the length of a transfer.
    const std::string content = RandomBytes(160'000);
    const FtpAction twentyKilobytesASecond = {.Trickle = 50ms, .TrickleBytes = 1000};
    Server.On("STOR", twentyKilobytesASecond);
    Server.On("RETR", twentyKilobytesASecond);
    Opts.Timeout = 2;
    Connect();
    Enqueue("slow", content);
    Upload();
    Download({"slow"});

    // Compared as a truth value, so that a failure does not print 160,000 bytes. A missing file
    // reads as empty and fails too.
    EXPECT_TRUE(Downloaded()["slow"] == content);
    EXPECT_EQ(Server.ConnectionsAccepted(), 1) << LogText();
}
