/*
 * Tests work in the remote list: renaming, moving between folders, selecting and deleting. A
 * rename onto an existing name could destroy a file on the server, so the renaming tests compare
 * the whole tree before and after and look in the log for the command that must not go out.
 * RenameEachWay holds the steps shared by the fixture's own server, whose replies can be scripted,
 * and the real ones.
 */
#include "platform/Bytes.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/RealServers.h"

#include <filesystem>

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
            // Each pass must find its own messages alone, as ElementsAre below accepts exactly
            // one.
            App->Link.Logbook.Clear();
            ClickRow(RemoteView(), from);
            // The name has to be ready before F2, which opens the box that asks for it.
            User.Enters(QString::fromStdString(to));
            PressKey(Qt::Key_F2);
            EXPECT_EQ(TreeContent(folder), tree);
            EXPECT_THAT(
                LogLinesWith("Nothing was done: "),
                ElementsAre(StartsWith("Nothing was done: renaming " + from + " to " + to + " would replace ")));
            // RNFR is the first of the two FTP commands of a rename. Its absence shows that the
            // refusal came before the server was asked to rename.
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

// Runs the shared renaming steps once for each kind of real server.
class RenamingOnARealServer : public Renaming, public WithParamInterface<FtpServerKind>
{
protected:
    RenamingOnARealServer()
    {
        // The connection has to be stored before the test body calls Connect. Real is already
        // running here, as members are set up before the constructor's body.
        StoreConnection({"Real", "127.0.0.1", Real.Home(), Real.User(), "", Real.Port()}, Real.Password());
    }

    const RealFtpServer Real{GetParam()};
};

// The name function makes a failing test show the kind of server instead of an index.
INSTANTIATE_TEST_SUITE_P(, RenamingOnARealServer, ValuesIn(AllFtpServerKinds),
                         [](const auto& info) { return NameOf(info.param); });

TEST_F(Browsing, OddNamesAreShownEnteredAndRenamed)
{
    Connect();
    // Repeated blanks, letters beyond ASCII, text that looks like markup, and bytes that are not
    // valid UTF-8.
    for (const std::string name : {"two  blanks", "Grüße", "<b>bold &amp; more", "Latin-1 \xE4\xF6"}) {
        // The bytes on the server and the text in the list can differ, so files are made with name
        // and rows are found by shown.
        const std::string shown = ToDisplay(name).toStdString();
        SCOPED_TRACE(shown);
        // A folder with a file of the same name inside, so one name is tried both for entering and
        // for renaming.
        PutFile(Server.Root() / (name + '/' + name), "content");
        PressKey(Qt::Key_F5);
        DoubleClickRow(RemoteView(), shown);
        EXPECT_EQ(ShownFolder(), '/' + shown + '/');

        ClickRow(RemoteView(), shown);
        User.Enters("<i>neu ä");
        PressKey(Qt::Key_F2);
        EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "<i>neu ä"));
        // The folder is still reached by its original bytes, and the new name has arrived as
        // UTF-8.
        EXPECT_EQ(FileContent(Server.Root() / (name + "/<i>neu ä")), "content");
        // The next pass puts its folder into the root and expects to find it in the list there.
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

// The server says that it has left entries out, and b.txt is one of them.
TEST_F(Renaming, ReplacesNoEntryThatAListingCutShortLeavesOut)
{
    const FileTree tree = {{"ren/a.txt", "file A"}, {"ren/b.txt", "precious B"}};
    PutTree(Server.Root().Path(), tree);
    Connect();
    DoubleClickRow(RemoteView(), "ren");
    // On stays in force for later listings too, so a fresh LIST would not reveal b.txt either.
    Server.On("LIST", {.Listing = "-rw-r--r--    1 ftp      ftp             6 Jan 01 10:00 a.txt\r\n",
                       .FinalReply = "226 Directory send OK, listing truncated to 1 entries."});
    PressKey(Qt::Key_F5);
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "a.txt"));

    ClickRow(RemoteView(), "a.txt");
    User.Enters("b.txt");
    PressKey(Qt::Key_F2);
    EXPECT_EQ(TreeContent(Server.Root().Path()), tree);
    // The list shows no b.txt, so a look at the rows alone could not have led to this refusal.
    EXPECT_THAT(LogLinesWith("Nothing was done: "),
                ElementsAre("Nothing was done: renaming a.txt to b.txt would replace b.txt."));
    EXPECT_THAT(LogLinesWith("RNFR"), IsEmpty());
}

// A folder of the new name is found by entering it. Where the server does not come back, the window shows where it
// is, and a download of all takes what is there.
TEST_F(Renaming, AfterACheckThatCannotGoBackTheWindowShowsWhereTheServerIs)
{
    PutTree(Server.Root().Path(), {{"back/f.txt", "f"}, {"back/g.txt", "g"}, {"plain/x.txt", "x"}});
    Connect();
    DoubleClickRow(RemoteView(), "back");
    // Set after the folder has been entered, so it meets the way back: the check enters /plain,
    // and the return to /back is refused once.
    Server.Once("CWD /back", {.Reply = "550 Not now."});
    ClickRow(RemoteView(), "f.txt");
    User.Enters("../plain");
    PressKey(Qt::Key_F2);
    EXPECT_THAT(LogLinesWith("Nothing was done: "),
                ElementsAre("Nothing was done: renaming f.txt to ../plain would replace ../plain (the server did not "
                            "go back to /back)."));
    EXPECT_EQ(ShownFolder(), "/plain/");
    EXPECT_THAT(Shown(RemoteView()), ElementsAre("..", "x.txt"));

    User.Answers("Download ALL Files", QMessageBox::Yes).Works("Form6", [](QWidget& dialog) {
        Click(dialog, "BitBtn1");
    });
    PressKey(Qt::Key_D, Qt::ControlModifier);
    // Taking the names from /back would have brought f.txt and g.txt, or failed, as the server
    // stands in /plain.
    EXPECT_EQ(TreeContent(Local.Path()), (FileTree{{"x.txt", "x"}}));

    // Where there is nothing, the download asks nothing and says so.
    std::filesystem::create_directory(Server.Root() / "empty");
    DoubleClickRow(RemoteView(), "..");
    DoubleClickRow(RemoteView(), "empty");
    EXPECT_THAT(Shown(RemoteView()), ElementsAre(".."));
    PressKey(Qt::Key_D, Qt::ControlModifier);
    EXPECT_THAT(LogLinesWith("Nothing to download"),
                ElementsAre("Nothing to download: the list shows no entries of /empty."));
}

TEST_F(Browsing, EveryWayBetweenFolders)
{
    PutFile(Server.Root() / "a/b/c/file", "");
    Connect();
    // The root has no ".." row, so Home leads to the folder a.
    PressKey(Qt::Key_Home);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(ShownFolder(), "/a/");

    // A relative path counts from the folder shown: b/c in /a/ leads to /a/b/c/.
    User.Enters("b/c");
    Run("Verzeichniswechseln1");
    // A double click on a file must not change the folder.
    DoubleClickRow(RemoteView(), "file");
    EXPECT_EQ(ShownFolder(), "/a/b/c/");

    Click(Form(), "BitBtn1");
    Settle();
    EXPECT_EQ(ShownFolder(), "/a/b/");

    Find(Form(), "ComboBox1").setFocus();
    // The first key is refused and the window stays in /a/b/. The second still reaches /a/, so the
    // box must have gone back to /a/b/ as well; otherwise it would have moved on past /a/.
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
    // Both lists now have a selected row, and the later click gives the focus to the queue. The
    // counts in the questions, 2 files and 3 objects, tell which list the keys have reached.
    ClickRow(QueueView(), "x");
    PressKey(Qt::Key_A, Qt::ControlModifier);
    User.Answers("delete 2 files from Queue?", QMessageBox::Yes);
    PressKey(Qt::Key_Delete);
    EXPECT_THAT(Shown(QueueView()), IsEmpty());

    ClickRow(RemoteView(), "a");
    PressKey(Qt::Key_A, Qt::ControlModifier);
    User.Answers("delete 3 Objects?", QMessageBox::No);
    PressKey(Qt::Key_Delete);
    // The refused question left all three rows selected. Ctrl and a click take b out, which leaves
    // a and c to delete.
    ClickRow(RemoteView(), "b", Qt::ControlModifier);
    User.Answers("delete 2 Objects?", QMessageBox::Yes);
    PressKey(Qt::Key_Delete);
    EXPECT_THAT(TreeContent(Server.Root().Path()), ElementsAre(Key("b")));
}

} // namespace
