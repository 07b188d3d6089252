#include "platform/Bytes.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/RealServers.h"

using namespace testing;

namespace {

using Browsing = WindowFixture;

/// F2 in a folder that holds a.txt, b.txt and the folder sub.
class Renaming : public WindowFixture
{
protected:
    void RenameEachWay(const std::string& folder)
    {
        const FileTree tree = {{"a.txt", "file A"}, {"b.txt", "precious B"}, {"sub/x", "x"}};
        PutTree(folder, tree);
        Connect();
        DoubleClickRow(RemoteView(), "ren");

        // Another row's name, in any letter case, is refused, since the server would replace that entry.
        const std::pair<std::string, std::string> refused[] = {
            {"a.txt", "b.txt"}, {"a.txt", "B.TXT"}, {"a.txt", "sub"}, {"sub", "b.txt"}};
        for (const auto& [from, to] : refused) {
            SCOPED_TRACE(from + " to " + to);
            App->Link.Logbook.Clear();
            ClickRow(RemoteView(), from);
            User.Enters(QString::fromStdString(to));
            PressKey(Qt::Key_F2);
            EXPECT_EQ(TreeContent(folder), tree);
            EXPECT_THAT(
                LogLinesWith("Nothing was done: "),
                ElementsAre(StartsWith("Nothing was done: renaming " + from + " to " + to + " would replace ")));
            EXPECT_THAT(LogLinesWith("RNFR"), IsEmpty());
        }

        // The row's own name in other letters is no other entry.
        ClickRow(RemoteView(), "a.txt");
        User.Enters("A.txt");
        PressKey(Qt::Key_F2);
        EXPECT_EQ(TreeContent(folder), (FileTree{{"A.txt", "file A"}, {"b.txt", "precious B"}, {"sub/x", "x"}}));
        EXPECT_THAT(Shown(RemoteView()), UnorderedElementsAre("..", "sub", "A.txt", "b.txt"));
    }
};

class RenamingOnARealServer : public Renaming, public WithParamInterface<FtpServerKind>
{
protected:
    RenamingOnARealServer()
    {
        StoreConnection({"Real", "127.0.0.1", Real.Home(), Real.User(), "", Real.Port()}, Real.Password());
    }

    const RealFtpServer Real{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, RenamingOnARealServer, Values(FtpServerKind::Vsftpd, FtpServerKind::Pyftpdlib),
                         [](const auto& info) { return NameOf(info.param); });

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

TEST_F(Renaming, ReplacesNoOtherEntryOfTheFolder)
{
    RenameEachWay(Server.Root() / "ren");
}

TEST_P(RenamingOnARealServer, ReplacesNoOtherEntryOfTheFolder)
{
    RenameEachWay(Real.Root() / "ren");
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
    PressKey(Qt::Key_Delete);
    EXPECT_THAT(TreeContent(Server.Root().Path()), ElementsAre(Key("b")));
}

} // namespace
