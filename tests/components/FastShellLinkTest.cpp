#include "components/FastShellLink.h"

#include "components/KReg.h"
#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <QProcess>

#include <gmock/gmock.h>

#include <unistd.h>

using namespace testing;

TEST(FastShellLink, TheDesktopStartsTheTargetWithTheRightArguments)
{
    for (const std::string name : {R"(it's "a" $HOME `b` \ Büro)", R"(100% "%f" $x=y)"}) {
        const std::string folder = HomeFolder() + name;
        const RecordingProgram target(folder + "/tessaro");
        TFastShellLink link;
        link.CreateIn.ShellFolder = sfSendTo;
        link.LinkName = "Tessaro Queue";
        link.LinkTarget = target.Path;
        link.ParamString = R"(plain  "two words" "" $x%u\"\)";
        link.WorkingDirectory = folder;
        link.RunAs = raMaximized;
        ASSERT_TRUE(link.Execute());

        const QString entry = QString::fromStdString(TKReg::GetDirSendTo() + "Tessaro Queue.desktop");
        EXPECT_EQ(QProcess::execute("desktop-file-validate", {entry}), 0);
        ASSERT_EQ(QProcess::execute("gio", {"launch", entry, "/srv/a b", "/srv/c"}), 0);
        EXPECT_THAT(target.NextStart(),
                    ElementsAre(folder, "plain", "two words", "", R"($x%u"\)", "/srv/a b", "/srv/c"));
    }
}

TEST(FastShellLink, WritesOnlyWhereAndWhatItCan)
{
    TFastShellLink link;
    link.LinkTarget = "/bin/true";
    link.CreateIn.SetSubfolder("/Tools");
    link.CreateIn.CreatePath = false;
    EXPECT_FALSE(link.Execute());

    link.CreateIn.CreatePath = true;
    for (const char* name : {"../outside", "", "M\xFCller"}) {
        link.LinkName = name;
        EXPECT_FALSE(link.Execute()) << name;
    }
    link.LinkName = "Link";
    EXPECT_TRUE(link.Execute());

    PutFile(ConfigHome() + "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME\"\n");
    link.CreateIn.SetSubfolder(HomeFolder());
    EXPECT_FALSE(link.Execute());
    EXPECT_THAT(TreeContent(HomeFolder()),
                ElementsAre(Key(".config/user-dirs.dirs"), Pair("Desktop/Tools/Link.desktop", Not(HasSubstr("%F")))));
}

TEST(FastShellLink, ShortcutsAreFoundMovedAndDeletedByTheirLnkNames)
{
    const std::string name = "Kalvaro Tessaro.lnk";
    const std::string favorites = TKReg::GetDirFavorites();
    const std::string quickLaunch = TKReg::GetDirQuickLaunch();
    TFastShellLink link;
    link.CreateIn.ShellFolder = sfFavorites;
    link.LinkName = "Kalvaro Tessaro";
    link.LinkTarget = "/bin/true";
    ASSERT_TRUE(link.Execute());

    EXPECT_FALSE(MoveShortcut(favorites, "", name));
    EXPECT_TRUE(MoveShortcut(favorites, quickLaunch, name));
    EXPECT_FALSE(ShortcutExists(favorites, name));
    EXPECT_TRUE(ShortcutExists(quickLaunch, name));
    EXPECT_EQ(access((quickLaunch + "Kalvaro Tessaro.desktop").c_str(), X_OK), 0);
    EXPECT_TRUE(DeleteShortcut(quickLaunch, name));
    EXPECT_THAT(TreeContent(HomeFolder()), IsEmpty());
}
