#include "components/KReg.h"

#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "tests/support/Files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>

#include <gmock/gmock.h>

#include <filesystem>
#include <map>

using namespace testing;

namespace {

class KReg : public Test
{
protected:
    KReg()
    {
        Store.Firmenname = "Kalvaro";
        Store.Programmname = "Tessaro";
    }

    TKReg Store;
};

} // namespace

TEST_F(KReg, TheKeyFollowsTheNamesAtEveryCall)
{
    Store.PushAll({{"a", "1"}, {"b", "2"}});
    Store.Firmenname.clear();
    EXPECT_EQ(Store.Pop("a"), "");
    Store.Push("a", "3");
    EXPECT_EQ(TreeContent(ConfigHome()),
              (FileTree{{"Kalvaro/Tessaro.conf", "[General]\na=1\nb=2\n"}, {"Tessaro.conf", "[General]\na=3\n"}}));
}

TEST_F(KReg, OnlyTheTextOneMeansChecked)
{
    QCheckBox box;
    for (const bool checked : {true, false}) {
        box.setChecked(checked);
        Store.PushCheckBox("box", &box);
        EXPECT_EQ(Store.Pop("box"), checked ? "1" : "0");
        EXPECT_EQ(Store.PopCheckBox("box", !checked), checked);
    }
    Store.Push("box", "1 ");
    EXPECT_FALSE(Store.PopCheckBox("box", true));
    EXPECT_FALSE(Store.PopCheckBox("never stored", true));
}

TEST_F(KReg, RadioButtonsComeBackOrFallToTheDefault)
{
    QWidget group;
    QRadioButton a(&group), b(&group), c(&group);
    Store.PushRadioButtons("none", &a, &b, &c);
    EXPECT_EQ(Store.Pop("none"), "0");
    c.setChecked(true);
    Store.PushRadioButtons("third", &a, &b, &c);

    Store.PopRadioButtons("none", &a, &b, &c, 2);
    EXPECT_TRUE(b.isChecked());
    Store.PopRadioButtons("third", &a, &b, 1);
    EXPECT_TRUE(a.isChecked());
    Store.PopRadioButtons("third", &a, &b, &c, 1);
    EXPECT_TRUE(c.isChecked());
}

TEST_F(KReg, FlagGroupsStoreTheLastTrueFlagAndClearNone)
{
    bool f[10] = {true, false, false, false, false, false, false, false, false, true};
    Store.PushBool("group", f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7, f + 8, f + 9);
    f[9] = false;
    Store.PopBool("group", f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7, f + 8, f + 9, 2);
    EXPECT_THAT(f, ElementsAre(1, 0, 0, 0, 0, 0, 0, 0, 0, 1));

    for (const char* invalid : {"10", "01", " 1", "x"}) {
        Store.Push("group", invalid);
        for (const int fallback : {-1, 0, 2, 3}) {
            bool first = false, second = false;
            Store.PopBool("group", &first, &second, fallback);
            EXPECT_THAT(std::pair(first, second), Pair(false, fallback == 2)) << invalid << ' ' << fallback;
        }
    }
}

TEST_F(KReg, IsIntLooksAtTheFirstCharacterOnly)
{
    EXPECT_THAT((std::array{"0", "9 lives"}), Each(Truly(TKReg::IsInt)));
    EXPECT_THAT((std::array{"", " 1", "-1", "x1"}), Each(Not(Truly(TKReg::IsInt))));
}

TEST_F(KReg, FoldersAreThoseOfTheDesktop)
{
    const std::string home = HomeFolder();
    EXPECT_EQ(TKReg::AppDir(), ToBytes(QCoreApplication::applicationDirPath()) + '/');
    EXPECT_EQ(TKReg::GetDirDesktop(), home + "Desktop/");
    EXPECT_EQ(TKReg::GetDirStartMenu(), home + ".local/share/applications/");
    EXPECT_EQ(TKReg::GetDirStartup(), home + ".config/autostart/");
    EXPECT_EQ(TKReg::GetDirSendTo(), home + ".local/share/Thunar/sendto/");
    EXPECT_EQ(TKReg::GetDirQuickLaunch(), home + ".local/share/Kalvaro/Tessaro/Quick Launch/");
    EXPECT_EQ(TKReg::GetShellFolder("Attic"), "");
    EXPECT_TRUE(std::filesystem::is_empty(home));

    PutFile(ConfigHome() + "user-dirs.dirs", R"(XDG_DESKTOP_DIR="$HOME/Schreibtisch \"\$1\""
# XDG_DESKTOP_DIR="/old"
XDG_DOCUMENTS_DIR="/srv/papers/"
XDG_TEMPLATES_DIR="$HOME/"
)");
    EXPECT_EQ(TKReg::GetDirDesktop(), home + "Schreibtisch \"$1\"/");
    EXPECT_EQ(TKReg::GetDirPersonal(), "/srv/papers/");
    EXPECT_EQ(TKReg::GetShellFolder("Templates"), "");
}

TEST_F(KReg, EveryShellFolderWithACounterpartIsAnswered)
{
    const std::string home = HomeFolder();
    const std::string data = home + ".local/share/";
    const std::map<std::string, std::string> folders = {
        {"AppData", data},
        {"Cache", home + ".cache/"},
        {"Desktop", home + "Desktop/"},
        {"Favorites", data + "Kalvaro/Tessaro/Favorites/"},
        {"Fonts", data + "fonts/"},
        {"Local AppData", data},
        {"My Music", home + "Music/"},
        {"My Pictures", home + "Pictures/"},
        {"My Video", home + "Videos/"},
        {"NetHood", data + "Kalvaro/Tessaro/NetHood/"},
        {"Personal", home + "Documents/"},
        {"PrintHood", data + "Kalvaro/Tessaro/PrintHood/"},
        {"Programs", data + "applications/"},
        {"Recent", data + "Kalvaro/Tessaro/Recent/"},
        {"SendTo", data + "Thunar/sendto/"},
        {"Start Menu", data + "applications/"},
        {"Startup", home + ".config/autostart/"},
        {"Templates", home + "Templates/"},
        {"{374DE290-123F-4565-9164-39C4925E467B}", home + "Downloads/"},
    };
    for (const auto& [name, folder] : folders)
        EXPECT_EQ(TKReg::GetShellFolder(name), folder) << name;
    for (const char* unknown : {"Attic", "my music", "Cookies", ""})
        EXPECT_EQ(TKReg::GetShellFolder(unknown), "") << unknown;

    PutFile(ConfigHome() + "user-dirs.dirs", R"(XDG_MUSIC_DIR="$HOME/Musik"
XDG_VIDEOS_DIR="/srv/films"
XDG_DOWNLOAD_DIR="$HOME"
)");
    EXPECT_EQ(TKReg::GetShellFolder("My Music"), home + "Musik/");
    EXPECT_EQ(TKReg::GetShellFolder("My Video"), "/srv/films/");
    EXPECT_EQ(TKReg::GetShellFolder("{374DE290-123F-4565-9164-39C4925E467B}"), "");
}
