/*
 * Runs the open, save and browse dialogs against a small real folder that is made anew for each
 * test. A test queues the user's choices first, then calls the box function, which returns when
 * the dialog closes, and compares the result with paths below that folder. Cancelling gives an
 * empty path when opening or browsing, and no value when saving.
 */
#include "platform/gui/FileBoxes.h"
#include "tests/support/Files.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QListView>

#include <gmock/gmock.h>

#include <filesystem>

namespace {

class FileBoxes : public testing::Test
{
protected:
    // "tool" has no extension but may be executed, and "README" has neither, which lets the
    // filters tell them apart.
    FileBoxes()
    {
        PutTree(Folder.Path(), {{"old.rtf", ""}, {"README", ""}, {"tool", ""}, {"grün.txt", ""}, {"sub/x", ""}});
        std::filesystem::permissions(Folder / "tool", std::filesystem::perms::owner_all);
    }

    // Queues two steps before opening the box: the first reads the list, the second cancels.
    // `expected` must be sorted as QStringList sorts, with capitals before small letters.
    void ExpectListed(const QString& filter, const QStringList& expected)
    {
        User.Works("QFileDialog", [&](QWidget& box) {
            const auto& view = Find<QListView>(box, "listView");
            QStringList names;
            // The dialog fills its list in the background, so the names are read afresh until they
            // match or the wait runs out.
            EXPECT_TRUE(WaitUntil([&] {
                names.clear();
                for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row)
                    names << view.model()->index(row, 0, view.rootIndex()).data().toString();
                names.sort();
                return names == expected;
            })) << names.join(' ').toStdString();
        });
        User.CancelsFileBox();
        EXPECT_EQ(OpenFileBox(nullptr, {"Open", Folder.Path(), filter}), "");
    }

    // Must stay above Log, whose initializer already uses the folder's path.
    TempFolder Folder;
    FileBoxSetup Log{"Save", Folder.Path(), "ASCII (*.txt)|*.txt|RichText (*.rtf)|*.rtf", "txt"};
    ScriptedUser User;
};

TEST_F(FileBoxes, SavingAddsTheChosenFiltersExtension)
{
    // The filter index counts from 0. "log" with filter 1 becomes "log.rtf", while "log.1" already
    // has an extension and is kept.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"log", 0, "log.txt"}, {"log", 1, "log.rtf"}, {"log.1", 1, "log.1"}, {"README", 0, "README.txt"}};
    for (const auto& [typed, filter, written] : cases) {
        User.Chooses(typed, filter);
        const SaveChoice choice = SaveFileBox(nullptr, Log).value();
        EXPECT_EQ(choice.Path, Folder / written);
        EXPECT_EQ(choice.FilterIndex, filter);
    }
    // Choosing a folder only enters it; the next name is then taken relative to it.
    User.Chooses("sub").Chooses("log");
    EXPECT_EQ(SaveFileBox(nullptr, Log).value().Path, Folder / "sub/log.txt");
}

TEST_F(FileBoxes, SavingAsksAboutTheNameThatIsWritten)
{
    // "old" does not exist but "old.rtf" does, so the question must come after the extension is
    // added. No leads back to the dialog, which is then cancelled.
    User.Chooses("old", 1).Answers("old.rtf", QMessageBox::No).CancelsFileBox();
    EXPECT_FALSE(SaveFileBox(nullptr, Log));

    User.Chooses("old", 1).Answers("old.rtf", QMessageBox::Yes);
    EXPECT_EQ(SaveFileBox(nullptr, Log).value().Path, Folder / "old.rtf");
}

TEST_F(FileBoxes, FiltersShowTheirFiles)
{
    ExpectListed(Log.Filter, {"grün.txt", "sub"});
    ExpectListed("All Files (*.*)|*.*", {"README", "grün.txt", "old.rtf", "sub", "tool"});
    // Here *.exe stands for files with the permission to execute, hence "tool"; folders stay
    // listed under every filter tried.
    ExpectListed("Executable File (*.exe)|*.exe", {"sub", "tool"});
}

TEST_F(FileBoxes, OpeningGivesExistingFilesAsTheyAreNamed)
{
    // The link must come back under its own name, not as its target "old.rtf".
    std::filesystem::create_symlink(Folder / "old.rtf", Folder / "link");
    User.ChoosesFiles({Folder / "link", Folder / "grün.txt"});
    EXPECT_THAT(OpenFilesBox(nullptr, {"Add", "", "All Files (*.*)|*.*", "*"}),
                testing::UnorderedElementsAre(Folder / "link", Folder / "grün.txt"));

    User.Chooses(Folder / "tool");
    EXPECT_EQ(OpenFileBox(nullptr, {"Editor", "", "Executable File (*.exe)|*.exe", "exe"}), Folder / "tool");

    User.Chooses("grün");
    EXPECT_EQ(OpenFileBox(nullptr, Log), Folder / "grün.txt");
}

TEST_F(FileBoxes, BrowsingStartsAtTheNearestExistingFolder)
{
    // Neither "gone" nor "gone/too" exists, so the dialog has to start in the test folder itself.
    User.Chooses(Folder / "sub/").CancelsFileBox();
    EXPECT_EQ(BrowseForFolder(Folder / "gone/too", "Choose", nullptr), Folder / "sub");
    EXPECT_EQ(User.Seen.at(0).Text.toStdString(), Folder.Path());
    EXPECT_EQ(BrowseForFolder("", "Choose", nullptr), "");
}

} // namespace
