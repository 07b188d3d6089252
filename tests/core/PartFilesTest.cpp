#include "platform/FileBeside.h"
#include "platform/Shell.h"
#include "tests/core/Rig.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <array>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace testing;

namespace {

using PartFiles = CoreTest;

const std::string Newer = RandomBytes(300'000, 5);
const std::string Older = RandomBytes(100'000, 6);
const std::string Mine = "the user's own file, which only looks like a part";

} // namespace

// A replacing download grows under a name of its own beside the file. A user's file that has that name already is
// none of the program's: it stays as it was, and the part takes another name, also when the file is replaced again.
TEST_F(PartFiles, AUsersFileUnderAPartsNameOutlivesTheReplacementsOfItsNamesake)
{
    PutRemote({{"a", Newer}});
    PutTree(Target.Path(), {{"a", Older}, {".a.tessaro.part", Mine}});
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    for (int round = 0; round < 2; ++round) {
        Download({"a"});
        EXPECT_TRUE(Downloaded() == (FileTree{{"a", Newer}, {".a.tessaro.part", Mine}}))
            << round << ": " << Downloaded().size() << " files";
        EXPECT_THAT(LogText(), AllOf(HasSubstr("Overwrite a"), Not(HasSubstr("Given up"))));
        PutFile(Target / "a", Older);
    }
}

// A file of a part's name on the server is a file like any other, whichever of the two comes down first, and whether
// or not the older copy of its namesake has just been put under its name.
TEST(PartFileNames, AServersFileOfAPartsNameComesDownLikeAnyOther)
{
    // One walk takes the files last to first, so the part's namesake comes down first.
    const std::array<std::vector<Strings>, 2> orders = {std::vector<Strings>{{"a", ".a.tessaro.part"}},
                                                        std::vector<Strings>{{".a.tessaro.part"}, {"a"}}};
    for (const std::vector<Strings>& walks : orders) {
        for (const bool hadBoth : {false, true}) {
            Rig rig;
            rig.PutRemote({{"a", Newer}, {".a.tessaro.part", Newer.substr(1000)}});
            PutFile(rig.Target / "a", Older);
            if (hadBoth)
                PutFile(rig.Target / ".a.tessaro.part", Older.substr(1000));
            rig.Connect();
            rig.User.FileAnswer = FileAction::Overwrite;
            rig.User.ForAll = true;
            for (const Strings& walk : walks)
                rig.Download(walk);
            EXPECT_TRUE(rig.Downloaded() == (FileTree{{"a", Newer}, {".a.tessaro.part", Newer.substr(1000)}}))
                << walks.size() << " walks, " << hadBoth << ": " << rig.Downloaded().size() << " files";
            EXPECT_THAT(rig.LogText(), Not(HasSubstr("Given up")));
        }
    }
}

// Where the program's record of its own files cannot be written, a file of two names, which would be written over in
// place, stays as it was, and the failure names the record rather than the file.
TEST_F(PartFiles, ADownloadThatTheRecordCannotNoteNamesTheRecord)
{
    PutRemote({{"a", Newer}});
    PutFile(Target / "a", Older);
    ASSERT_EQ(link((Target / "a").c_str(), (Target / "b").c_str()), 0);
    const std::string record = DataFolderPath() + "parts.txt";
    fs::create_directories(record);
    Connect();
    User.FileAnswer = FileAction::Overwrite;
    Download({"a"});
    EXPECT_TRUE(Downloaded() == (FileTree{{"a", Older}, {"b", Older}}));
    EXPECT_THAT(LogText(), HasSubstr("cannot put it in place of " + Target / "a" + ": cannot write " + record +
                                     ": Is a directory"));
}

// A copy over a file in place that a kill stopped, and that something has written into since, is not finished: the
// next download says where its content is.
TEST(PartFileNames, ADownloadTellsOfAStoppedCopyThatWasLeftUnfinished)
{
    const TempFolder local;
    const std::string target = local / "file";
    const std::string part = local / ".file.tessaro.part";
    PutFile(target, Older);
    ASSERT_EQ(link(target.c_str(), (local / "second name").c_str()), 0);
    ForkedProcess([&] {
        TFileRemover remover(DataFolderPath() + "parts.txt");
        TFileBeside beside(target, {}, &remover);
        PutFile(beside.Path(), Newer);
        const rlimit limit{Older.size() / 2, RLIM_INFINITY};
        signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &limit);
        beside.TakePlace();
    }).Wait();
    ASSERT_TRUE(FileContent(part) == Newer);
    ChangeInPlace(target, Older);

    Rig rig;
    rig.PutRemote({{"x", "x"}});
    rig.Connect();
    rig.Download({"x"});
    EXPECT_THAT(rig.LogText(), HasSubstr("Left " + target + " as it is: it has changed since a copy over it stopped; " +
                                         "the copy's content is in " + part));
    EXPECT_TRUE(FileContent(target) == Older);
    EXPECT_TRUE(FileContent(part) == Newer);
}
