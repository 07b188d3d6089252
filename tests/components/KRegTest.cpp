#include "components/KReg.h"

#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "tests/support/Files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>

#include <gmock/gmock.h>

#include <filesystem>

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
