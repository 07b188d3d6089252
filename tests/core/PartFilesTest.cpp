#include "tests/core/Rig.h"
#include "tests/support/Files.h"

#include <array>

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
