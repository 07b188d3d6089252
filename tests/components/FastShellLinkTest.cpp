#include "components/FastShellLink.h"

#include "components/KReg.h"
#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <QProcess>

#include <filesystem>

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
        ASSERT_NO_THROW(link.Execute());

        const QString entry = QString::fromStdString(TKReg::GetDirSendTo() + "Tessaro Queue.desktop");
        EXPECT_EQ(QProcess::execute("desktop-file-validate", {entry}), 0);
        ASSERT_EQ(QProcess::execute("gio", {"launch", entry, "/srv/a b", "/srv/c"}), 0);
        EXPECT_THAT(target.NextStart(),
                    ElementsAre(folder, "plain", "two words", "", R"($x%u"\)", "/srv/a b", "/srv/c"));
    }
}

TEST(FastShellLink, WritesOnlyWhereAndWhatItCanAndSaysWhy)
{
    const auto fails = [](const std::string& why) { return ThrowsMessage<std::runtime_error>(HasSubstr(why)); };
    TFastShellLink link;
    link.LinkTarget = "/bin/true";
    link.CreateIn.SetSubfolder("/Tools");
    link.CreateIn.CreatePath = false;
    EXPECT_THAT([&] { link.Execute(); }, fails("/Tools/My New ShellLink.desktop\": No such file"));

    link.CreateIn.CreatePath = true;
    for (const char* name : {"../outside", ""}) {
        link.LinkName = name;
        EXPECT_THAT([&] { link.Execute(); }, fails(std::string("Cannot write the shortcut \"") + name)) << name;
    }
    link.LinkName = "M\xFCller";
    EXPECT_THAT([&] { link.Execute(); }, fails("UTF-8"));
    link.LinkName = "Link";
    EXPECT_NO_THROW(link.Execute());

    PutFile(ConfigHome() + "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME\"\n");
    link.CreateIn.SetSubfolder(HomeFolder());
    EXPECT_THAT([&] { link.Execute(); }, fails("There is no folder for \"Desktop\""));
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
    link.Execute();

    EXPECT_THROW(MoveShortcut(favorites, "", name), std::runtime_error);
    PutFile(HomeFolder() + "in the way", "");
    EXPECT_THAT([&] { MoveShortcut(favorites, HomeFolder() + "in the way/", name); },
                ThrowsMessage<std::runtime_error>(HasSubstr("in the way")));
    EXPECT_TRUE(ShortcutExists(favorites, name));
    std::filesystem::remove(HomeFolder() + "in the way");

    MoveShortcut(favorites, quickLaunch, name);
    EXPECT_FALSE(ShortcutExists(favorites, name));
    EXPECT_TRUE(ShortcutExists(quickLaunch, name));
    EXPECT_EQ(access((quickLaunch + "Kalvaro Tessaro.desktop").c_str(), X_OK), 0);
    EXPECT_THROW(MoveShortcut(favorites, quickLaunch, name), std::runtime_error);
    EXPECT_TRUE(DeleteShortcut(quickLaunch, name));
    EXPECT_FALSE(DeleteShortcut(quickLaunch, name));
    EXPECT_THAT(TreeContent(HomeFolder()), IsEmpty());
}

TEST(FastShellLink, AFailureNamesItsCauseAndWhatTheSystemRefused)
{
    using enum ShortcutError::Cause;
    const std::string desktop = TKReg::GetDirDesktop();
    std::filesystem::create_directories(desktop + "Folder.desktop");
    PutFile(HomeFolder() + "File", "");
    struct Case {
        const char* Name;
        std::string Subfolder;
        ShortcutError::Cause Why;
        std::string Path;
        std::error_code Reason;
    };
    const Case cases[] = {
        {"", "", UnusableName, "", {}},
        {"M\xFCller", "", UnusableEntry, desktop + "M\xFCller.desktop", {}},
        {"Folder", "", Refused, desktop + "Folder.desktop", std::make_error_code(std::errc::is_a_directory)},
        {"Link", "../File/Tools", Refused, desktop + "../File/Tools/", std::make_error_code(std::errc::file_exists)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFastShellLink link;
        link.LinkName = c.Name;
        link.LinkTarget = "/bin/true";
        link.CreateIn.SetSubfolder(c.Subfolder);
        try {
            link.Execute();
            ADD_FAILURE() << "written";
        } catch (const ShortcutError& error) {
            EXPECT_EQ(error.Why, c.Why);
            EXPECT_EQ(error.Path, c.Path);
            EXPECT_EQ(error.Reason, c.Reason);
        }
    }
    EXPECT_THAT(TreeContent(HomeFolder()), ElementsAre(Key("File")));
}
