/*
 * Runs the queue commands on real folder trees with a scripted user and checks the rows, the
 * saved-queue file and the log, then checks the file through which processes hand over paths.
 * Answers must lie in User.Typed before the command that asks for them runs. The hand-off tests
 * fork real writers, because what counts is what the file holds when processes overlap, are killed
 * or run out of room.
 */
#include "core/HandOff.h"
#include "platform/Shell.h"
#include "tests/core/Rig.h"
#include "tests/support/Processes.h"

#include <QDeadlineTimer>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace testing;

namespace {

struct Queueing : CoreTest {
    Strings Targets() const
    {
        Strings targets;
        for (const QueueEntry& entry : Queue.Entries())
            targets.push_back(entry.RelativeFolder + entry.FileName);
        return targets;
    }

    void SaveAs(const std::string& name)
    {
        User.Typed = {name};
        QueueTools.AskAndSave();
    }

    const std::string QueueFile = DataFolder() + "Queue.dat";
};

std::string Padded(std::string name)
{
    // Pads, but also cuts: "a&b" gains 28 blanks, while a name of more than 31 bytes loses its
    // end.
    name.resize(31, ' ');
    return name;
}

} // namespace

TEST_F(Queueing, AFolderGivesItsFilesAscendingThenItsFoldersDescending)
{
    PutTree(Local / "p",
            {{"b", ""}, {"A", ""}, {"C ", ""}, {".dot", ""}, {".git/x", ""}, {"m/1", ""}, {"N/2", ""}, {"N/o/3", ""}});
    mkfifo((Local / "p/pipe").c_str(), 0600);
    QueueTools.AddPaths(
        {Local / "p", " ", Local / "missing", Local / "p/N/", Local / "p/m/../C ", " " + Local / "p/b"});

    // Folder p gives its files first, ordered without regard to case, then N before m. The slash
    // at the end of p/N/ keeps that folder's name out of the targets, hence \2 and \o\3. Dot names
    // and the pipe give no row.
    EXPECT_THAT(Targets(), ElementsAre("\\p\\A", "\\p\\b", "\\p\\C ", "\\p\\N\\2", "\\p\\N\\o\\3", "\\p\\m\\1", "\\2",
                                       "\\o\\3", "\\C ", "\\b"));
    EXPECT_EQ(Queue.Entries()[8].LocalFolder, Local / "p/");
    EXPECT_EQ(User.Told.size(), 1);
}

TEST_F(Queueing, WhatCannotBeCarriedIsLeftOutWithALogLine)
{
    PutTree(Local / "p", {{"line\nbreak", ""}, {"back\\slash/x", ""}, {"fine\\too", ""}, {"sub/x", ""}});
    // The loop leads back to a folder above itself, so following it would never end. The alias
    // leads to a neighbour, whose file is queued again under the alias's name.
    fs::create_directory_symlink(Local / "p", Local / "p/sub/loop");
    fs::create_directory_symlink(Local / "p/sub", Local / "p/alias");
    QueueTools.AddPaths({Local / "p"});

    EXPECT_THAT(Targets(), ElementsAre("\\p\\fine\\too", "\\p\\sub\\x", "\\p\\alias\\x"));
    for (const char* name : {"line?break", "back\\slash", "sub/loop"})
        EXPECT_THAT(LogText(), HasSubstr("$Left out: " + Local / "p/" + name));
}

TEST_F(Queueing, OnlyTheFolderWalkStopsAtTheLimit)
{
    PutTree(Local / "p", {{"a", ""}, {"b", ""}, {"sub/c", ""}});
    // With 9999 rows the walk has room for "a" alone. The path p/b, given by itself, is still
    // taken: 9999 + 1 + 1 = 10,001.
    Queue.AppendQueueEntries(std::vector<QueueEntry>(9999, {"x", "/", TopLevel}));
    QueueTools.AddPaths({Local / "p", Local / "p/b"});
    EXPECT_EQ(Queue.Count(), 10'001);
    EXPECT_THAT(User.Told, ElementsAre("You cannot add more than 10.000 Files to Queue."));
}

TEST_F(Queueing, ScatteredRowsAreRemovedAndTheRestKeepTheirOrder)
{
    std::vector<int> odd;
    Strings even;
    for (int row = 0; row < 200; ++row) {
        Queue.AppendQueueEntries({{std::to_string(row), "/", TopLevel}});
        row % 2 ? odd.push_back(row) : even.push_back(std::to_string(row));
    }
    // These are the row numbers from before the removal. Once row 1 is gone, the old row 3 stands
    // at 2, so numbers must not be applied one by one from the top.
    QueueTools.AskAndRemove(odd);
    EXPECT_EQ(QueuedNames(), even);
    EXPECT_EQ(Queue.rowCount(), 100);
}

TEST_F(Queueing, RelativeFoldersChangeForTheSelectionOrForAll)
{
    Queue.AppendQueueEntries({{"1", "/", "\\old\\sub\\old\\"}, {"2", "/", "\\OLD\\"}, {"3", "/", "\\"}});
    User.Typed = {"old", "bold", "a/b", "\\", "/", "a", ""};
    QueueTools.AskAndReplaceInRelativeFolder({});
    QueueTools.AskAndExchangeRelativeFolder({2});
    QueueTools.AskAndReplaceInRelativeFolder({1});
    QueueTools.AskAndReplaceInRelativeFolder({});
    EXPECT_THAT(Targets(), ElementsAre("\\bold\\sub\\bold\\1", "\\/OLD/\\2", "\\a/b\\3"));
}

TEST_F(Queueing, SavedQueuesKeepTheirFileFormat)
{
    Queue.AppendQueueEntries({{"f", "/l/", "\\r\\"}});
    SaveAs(" a&b ");
    SaveAs("a&b");
    // The blanks around the first name are dropped, so the second save finds the name taken and
    // adds a 1. An entry is two lines, its path and its relative folder, between a starred name
    // and an end mark with the same name.
    const std::string first = Padded("a&b"), second = Padded("a&b1"), entry = "/l/f\r\n\\r\\\r\n";
    const std::string secondSection = '*' + second + "\r\n" + entry + "/*" + second + "\r\n";
    EXPECT_EQ(FileContent(QueueFile), '*' + first + "\r\n" + entry + "/*" + first + "\r\n" + secondSection);
    EXPECT_EQ(Settings.Pop("lastqueue"), second);

    Queue.AppendQueueEntries({{"more", "/", TopLevel}});
    QueueTools.LoadSaved(first);
    EXPECT_THAT(Targets(), ElementsAre("\\r\\f"));
    QueueCommands::DeleteSaved(first);
    EXPECT_EQ(FileContent(QueueFile), entry + secondSection);
}

TEST_F(Queueing, LongNamesStayUniqueAndWhole)
{
    Enqueue("f", "");
    std::string name;
    // Each ü is two bytes in UTF-8, so cutting by bytes could split one. The first name is cut to
    // 30 characters; the second, then taken, gives up its last character for the 1.
    for (int i = 0; i < 29; ++i)
        name += "ü";
    SaveAs(name + "äx");
    SaveAs(name + "äy");
    EXPECT_THAT(QueueCommands::SavedQueueNames(), ElementsAre(name + "ä", name + "1"));
}

TEST_F(Queueing, ADamagedQueueFileGivesWhatItCanAndAnUnreadableOneIsLeftAlone)
{
    // The queue "open" has no end mark, so it is not listed, yet it loads by name. Its second
    // entry is dropped, as *whole stands where the relative folder should.
    PutFile(QueueFile, "junk\n/*\n*open\n/l/a\n\\\n/l/half\n*whole\n/l/b\n\\x\\\n/*whole\n/*never begun");
    EXPECT_THAT(QueueCommands::SavedQueueNames(), ElementsAre("whole"));
    QueueTools.LoadSaved("open");
    EXPECT_THAT(Targets(), ElementsAre("\\a"));

    fs::resize_file(QueueFile, 1ULL << 32); // unreadable even for root
    EXPECT_THROW(SaveAs("new"), std::runtime_error);
    EXPECT_THROW(QueueCommands::DeleteSaved("whole"), std::runtime_error);
    EXPECT_THROW(QueueTools.LoadSaved("whole"), std::runtime_error);
    EXPECT_EQ(fs::file_size(QueueFile), 1ULL << 32);
    EXPECT_EQ(Queue.Count(), 1);
}

TEST(HandOff, NoRecordIsLostOrDoubledWhileTheReaderTakesTheFile)
{
    constexpr int Writers = 3, Each = 300;
    DataFolder();
    std::list<ForkedProcess> writers;
    for (int writer = 0; writer < Writers; ++writer) {
        writers.emplace_back([writer] {
            for (int i = 0; i < Each; ++i)
                HandOver({"/" + std::to_string(writer * Each + i)});
        });
    }
    // A multiset lets a doubled record count towards the total: 900 lines with one doubled hold
    // only 899 different paths, and the comparison below fails.
    std::multiset<std::string> paths;
    const auto take = [&] {
        for (const std::string& line : TakeHandOff().value_or(Strings{})) {
            if (!line.empty())
                paths.insert(line);
        }
    };
    for (const QDeadlineTimer limit(30'000); paths.size() < Writers * Each && !limit.hasExpired();)
        take();
    EXPECT_EQ(std::set(paths.begin(), paths.end()).size(), Writers * Each);
    EXPECT_FALSE(HandOver({"/line\nbreak"}));
    EXPECT_EQ(TakeHandOff(), std::nullopt);
}

// A record that is cut short names a path that nobody gave, such as the folder above the one that was meant, and the
// next record would run on from it. Neither the reader nor the next writer may take it for a record.
TEST(HandOff, ARecordCutShortByAFullDiskOrAKillIsNeitherTakenNorRunOnFrom)
{
    const std::string folder = DataFolder();
    const std::string handOffFile = folder + "AddFile.tmp";
    const std::string longPath = "/photos/" + std::string(5000, 'a');
    const auto taken = [] {
        auto lines = TakeHandOff().value_or(Strings{});
        std::erase(lines, "");
        return lines;
    };

    // Killed halfway, by the limit on the size of its files.
    ASSERT_TRUE(HandOver({"/first"}));
    const auto size = static_cast<rlim_t>(fs::file_size(handOffFile));
    ForkedProcess([&] {
        // The first record takes 9 bytes, so a limit of 16 lets only /photos through. Exceeding it
        // raises SIGXFSZ, which by default kills the process with a core dump, hence the second
        // limit.
        const rlimit limit{size + 7, size + 7}, noCoreFile{0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        setrlimit(RLIMIT_FSIZE, &limit);
        HandOver({longPath});
    }).Wait();
    ASSERT_EQ(FileContent(handOffFile), "/first\r\r\n/photos");
    EXPECT_EQ(taken(), Strings{"/first"});
    PutFile(handOffFile, "/first\r\r\n/photos");
    ASSERT_TRUE(HandOver({"/second"}));
    EXPECT_EQ(taken(), (Strings{"/first", "/second"}));
    const TempFolder user;
    PutFile(user / "notes", "no line end");
    // A link in the hand-off file's place must not be written through, or the user's own file
    // would gain a record.
    fs::create_symlink(user / "notes", handOffFile);
    EXPECT_FALSE(HandOver({"/second"}));
    EXPECT_EQ(FileContent(user / "notes"), "no line end");
    fs::remove(handOffFile);

    // Out of room halfway.
    const SmallFileSystem disk(folder, 64 << 10);
    if (!disk.Holds())
        GTEST_SKIP() << disk.WhyNot();
    ASSERT_TRUE(HandOver({"/first"}));
    {
        std::ofstream filler(folder + "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing each block makes a full disk show in the stream's state, which ends the loop.
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    // A start that says that its paths could not be handed over hands over none of them.
    EXPECT_FALSE(HandOver({"/one", longPath}));
    fs::remove(folder + "filler");
    ASSERT_TRUE(HandOver({"/second"}));
    EXPECT_EQ(taken(), (Strings{"/first", "/second"}));
}
