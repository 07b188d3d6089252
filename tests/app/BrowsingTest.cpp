#include "platform/Bytes.h"
#include "tests/app/WindowFixture.h"

using namespace testing;

namespace {

using Browsing = WindowFixture;

TEST_F(Browsing, OddNamesAreShownEnteredAndRenamed)
{
    Connect();
    for (const std::string name : {"two  blanks", "Grüße", "<b>bold &amp; more", "Latin-1 \xE4\xF6"}) {
        const std::string shown = ToDisplay(name).toStdString();
        SCOPED_TRACE(shown);
        PutFile(Server.Root() / (name + '/' + name), "content");
        PressKey(Qt::Key_F5);
        DoubleClickRow(RemoteView(), shown);
        EXPECT_EQ(ShownFolder(), '/' + shown + '/');

        ClickRow(RemoteView(), shown);
        User.Enters("<i>neu ä");
        PressKey(Qt::Key_F2);
        EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "<i>neu ä"));
        EXPECT_EQ(FileContent(Server.Root() / (name + "/<i>neu ä")), "content");
        DoubleClickRow(RemoteView(), "..");
    }
}

TEST_F(Browsing, EveryWayBetweenFolders)
{
    PutFile(Server.Root() / "a/b/c/file", "");
    Connect();
    PressKey(Qt::Key_Home);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(ShownFolder(), "/a/");

    User.Enters("b/c");
    Run("Verzeichniswechseln1");
    DoubleClickRow(RemoteView(), "file");
    EXPECT_EQ(ShownFolder(), "/a/b/c/");

    Click(Form(), "BitBtn1");
    Settle();
    EXPECT_EQ(ShownFolder(), "/a/b/");

    Find(Form(), "ComboBox1").setFocus();
    Server.Once("CWD", {.Reply = "550 Not now."});
    PressKey(Qt::Key_Down);
    EXPECT_EQ(ShownFolder(), "/a/b/");
    PressKey(Qt::Key_Down);
    EXPECT_EQ(ShownFolder(), "/a/");

    User.Enters("new");
    PressKey(Qt::Key_F7);
    EXPECT_THAT(Shown(RemoteView()), UnorderedElementsAre("..", "b", "new"));
}

TEST_F(Browsing, SelectAllAndDeleteFollowTheFocus)
{
    PutTree(Server.Root().Path(), {{"a", ""}, {"b", ""}, {"c", ""}});
    PutTree(Local.Path(), {{"x", ""}, {"y", ""}});
    Start({Local / "x", Local / "y"});
    Connect();
    ClickRow(RemoteView(), "a");
    ClickRow(QueueView(), "x");
    PressKey(Qt::Key_A, Qt::ControlModifier);
    User.Answers("delete 2 files from Queue?", QMessageBox::Yes);
    PressKey(Qt::Key_Delete);
    EXPECT_THAT(Shown(QueueView()), IsEmpty());

    ClickRow(RemoteView(), "a");
    PressKey(Qt::Key_A, Qt::ControlModifier);
    User.Answers("delete 3 Objects?", QMessageBox::No);
    PressKey(Qt::Key_Delete);
    ClickRow(RemoteView(), "b", Qt::ControlModifier);
    User.Answers("delete 2 Objects?", QMessageBox::Yes);
    PressKey(Qt::Key_Period);
    EXPECT_THAT(TreeContent(Server.Root().Path()), ElementsAre(Key("b")));
}

} // namespace
