/*
 * Checks how downloads, deletes, counts, renames and edits treat symbolic links, on the scripted
 * test server and, for the first three, on real FTP servers. Each fixture puts a tree with links
 * on the server's disk before it connects, so that the first listing shows them. The tests pick
 * rows from that listing, run an action and compare the disk, the commands sent or the log. One
 * tree has links with clear names; the other has rows with more than one arrow, where the link's
 * own name cannot be told and no command may guess it.
 */
#include "core/DeleteWalker.h"
#include "core/DownloadWalker.h"
#include "core/FolderCounter.h"
#include "core/LocalFiles.h"
#include "core/Navigator.h"
#include "core/RemoteEditor.h"
#include "tests/core/Rig.h"
#include "tests/support/Processes.h"
#include "tests/support/RealServers.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace testing;

namespace {

/// What the links of the tree below point to outside it.
const FileTree Outside = {{"keep.txt", "kept"}, {"out/h", "held"}};

/// A tree "site" that holds a link to a file, to a folder inside it and to a folder outside it, and the link
/// "direct" to a folder, which is selected beside the tree.
void PutLinkedTree(const std::string& root)
{
    PutTree(root, Outside);
    PutTree(root, {{"site/file", "f"}, {"site/in/g", "gg"}});
    // A link's target is resolved from the folder that holds the link, so "../keep.txt" in site
    // means the file beside site. "tofolder" leads to a folder in the same tree, whose file would
    // come twice if links were followed.
    fs::create_symlink("../keep.txt", root + "/site/tofile");
    fs::create_directory_symlink("in", root + "/site/tofolder");
    fs::create_directory_symlink("../out", root + "/site/away");
    fs::create_directory_symlink("out", root + "/direct");
}

const Strings LinkNames = {"tofile", "tofolder", "away", "direct"};

/// The rows of the tree and of the link beside it, as the list shows them.
RemoteEntries LinkedSelection(const RemoteEntries& rows)
{
    RemoteEntries selection;
    // The row of the link reads "direct -> out", so OwnName() is compared and not Name. It has no
    // value where the name cannot be told, which equals neither text and leaves the row out.
    std::ranges::copy_if(rows, std::back_inserter(selection),
                         [](const RemoteEntry& row) { return row.OwnName() == "site" || row.OwnName() == "direct"; });
    return selection;
}

// Looks at the link itself. A plain exists(path) follows it, so a link that still stands would
// count as gone once its target is gone.
bool IsGone(const std::string& path)
{
    return !fs::exists(fs::symlink_status(path));
}

struct Links : CoreTest {
    Links()
    {
        PutLinkedTree(Server.Root().Path());
        Connect();
    }
    RemoteEntries Selection() const { return LinkedSelection(Link.Folder.List.Rows()); }
};

// The same tree on a real server of each kind. Real is a member and so is built before the
// constructor's body, which needs its root folder and its port.
struct RealLinks : TestWithParam<FtpServerKind>, Rig {
    RealLinks()
    {
        PutLinkedTree(Real.Root().Path());
        ConnectTo(Real.Port(), Real.User(), Real.Password(), Real.Home());
    }
    RemoteEntries Selection() const { return LinkedSelection(Link.Folder.List.Rows()); }

    RealFtpServer Real{GetParam()};
};

void ExpectDownloadedWithoutLinks(const Rig& rig)
{
    EXPECT_EQ(rig.Downloaded(), (FileTree{{"site/file", "f"}, {"site/in/g", "gg"}})) << rig.LogText();
    const std::string log = rig.LogText();
    for (const std::string& name : LinkNames)
        EXPECT_THAT(log, HasSubstr("Skipped " + name + ".\n"));
    // Built from the folder that the client is in, because the home of a real server need not be
    // "/".
    const std::string site = JoinPath(rig.Link.Folder.CurrentRemoteDir(), "site");
    EXPECT_THAT(log, AllOf(HasSubstr("Download completed (" + site + ")"), Not(HasSubstr("Given up"))));
}

// The root is a path on the server's disk, not one seen through FTP. Comparing the whole tree with
// Outside shows that the targets still have their content, which a walk through "away" or "direct"
// would have taken.
void ExpectDeletedWithoutTargets(const Rig& rig, const std::string& root)
{
    EXPECT_TRUE(IsGone(root + "/site")) << rig.LogText();
    EXPECT_TRUE(IsGone(root + "/direct"));
    EXPECT_EQ(TreeContent(root), Outside);
}

/// Beside the file "a": the link "a -> b" to "file.txt", listed as "a -> b -> file.txt", whose own name only the
/// disk knows; the same inside "in"; the link "x" to "a -> b", listed as "x -> a -> b", which is no clearer; and the
/// plain link "page.txt".
void PutUnclearLinks(const std::string& root)
{
    // The plain file "a" is what a split at the first arrow would name in place of the link "a ->
    // b". A wrong guess thus hits a real file and shows.
    PutTree(root, {{"a", "not selected"}, {"file.txt", "0123456789abcdef"}, {"in/a", "inner"}});
    fs::create_symlink("file.txt", root + "/a -> b");
    fs::create_symlink("../file.txt", root + "/in/a -> b");
    fs::create_symlink("a -> b", root + "/x");
    fs::create_symlink("file.txt", root + "/page.txt");
}

const Strings UnclearRows = {"a -> b -> file.txt", "x -> a -> b"};
const std::string UnclearInFolder = "a -> b -> ../file.txt";

struct UnclearLinks : CoreTest {
    UnclearLinks()
    {
        PutUnclearLinks(Server.Root().Path());
        Connect();
    }
    bool IsLink(const std::string& name) const { return fs::is_symlink(Server.Root() / name); }
};

// The line break in front and the full stop behind tie the row to a whole line, so a name
// shortened to "a" does not pass.
void ExpectSkipped(const std::string& log, const Strings& rows)
{
    for (const std::string& row : rows)
        EXPECT_THAT(log, HasSubstr("\nSkipped " + row + ".\n"));
}

} // namespace

TEST(Link, OnlyARowWithOneArrowTellsTheLinksName)
{
    // An arrow counts only with a space on both sides: "a->b -> c" has one and gives "a->b". In "a
    // -> -> c" two arrows share a space, and the name is still unclear. Without an "l" at the
    // start of the attributes the whole text is the name.
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
        {"lrwxrwxrwx", "a -> b", "a"},
        {"lrwxrwxrwx", "a b -> c d", "a b"},
        {"lrwxrwxrwx", "a -> b -> c", std::nullopt},
        {"lrwxrwxrwx", "a -> -> c", std::nullopt},
        {"lrwxrwxrwx", "a->b -> c", "a->b"},
        {"lrwxrwxrwx", "lonely", "lonely"},
        {"-rw-r--r--", "a -> b -> c", "a -> b -> c"},
        {"drwxr-xr-x", "a -> b", "a -> b"},
    };
    // The outer parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    for (const auto& [attributes, name, own] : cases)
        EXPECT_EQ((RemoteEntry{name, "1", "", "", attributes}.OwnName()), own) << name;
}

TEST_F(UnclearLinks, ADeleteNamesNoOtherEntry)
{
    const FileTree before = Remote();
    DeleteWalker::Delete(Link, Select(UnclearRows));
    EXPECT_EQ(Remote(), before);
    EXPECT_THAT(Server.Commands("DELE"), IsEmpty());
    ExpectSkipped(LogText(), UnclearRows);

    DeleteWalker::Delete(Link, Select({"in", "page.txt -> file.txt"}));
    // "DELE a" is meant for the file inside "in". The check of the outer "a" at the end tells the
    // two apart, as the command alone does not.
    EXPECT_THAT(Server.Commands("DELE"), UnorderedElementsAre("DELE page.txt", "DELE a"));
    ExpectSkipped(LogText(), {UnclearInFolder});
    EXPECT_TRUE(IsLink("in/a -> b"));
    EXPECT_FALSE(IsLink("page.txt"));
    EXPECT_EQ(FileContent(Server.Root() / "a"), "not selected");
}

TEST_F(UnclearLinks, ADownloadPassesOverThem)
{
    Strings selection = UnclearRows;
    selection.insert(selection.end(), {"in", "page.txt -> file.txt"});
    DownloadWalker::Download(Link, Settings, Select(selection));

    EXPECT_EQ(Downloaded(), (FileTree{{"in/a", "inner"}}));
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR a"));
    // The unclear rows are logged in full, while page.txt, whose own name is known, is logged by
    // that name.
    ExpectSkipped(LogText(), {UnclearRows[0], UnclearRows[1], UnclearInFolder, "page.txt"});
    EXPECT_THAT(LogText(), HasSubstr("Download completed (/in)"));
}

TEST_F(UnclearLinks, TheCountLeavesThemOut)
{
    Strings selection = UnclearRows;
    selection.insert(selection.end(), {"in", "page.txt -> file.txt"});
    CountFigures figures;
    FolderCounter::CountSelection(Link, Select(selection), [&](const CountFigures& latest) { figures = latest; });

    // What is left is the folder "in" and its file "a" with the 5 bytes of "inner".
    EXPECT_EQ(std::tuple(figures.CountFiles, figures.CountFolders, figures.CountBytes), std::tuple(1, 1, 5));
    EXPECT_TRUE(figures.Done);
    EXPECT_THAT(LogText(), Not(HasSubstr("Skipped")));
}

TEST_F(UnclearLinks, ARenameOffersAndSendsTheLinksOwnNameAndGuessesNone)
{
    Navigator navigation(Link);
    User.Typed = {"renamed.txt"};
    navigation.AskAndRename(Select({"page.txt -> file.txt"}).front());
    EXPECT_THAT(User.Presets, ElementsAre("page.txt"));
    EXPECT_THAT(Server.Commands("RNFR"), ElementsAre("RNFR page.txt"));
    EXPECT_TRUE(IsLink("renamed.txt"));

    for (const RemoteEntry& row : Select(UnclearRows))
        navigation.AskAndRename(row);
    // Still the one question from before: for an unclear row the user is not even asked for a new
    // name.
    EXPECT_THAT(User.Presets, SizeIs(1));
    EXPECT_THAT(Server.Commands("RNFR"), SizeIs(1));
    for (const std::string& row : UnclearRows)
        EXPECT_THAT(LogText(), HasSubstr("$Nothing was done: " + row + " does not tell"));
    EXPECT_TRUE(Link.MayStart());
}

TEST_F(UnclearLinks, AnEditFetchesAndStoresTheLinkByItsOwnNameAndGuessesNone)
{
    RecordingProgram editor(Local / "my editor");
    Opts.Editor = editor.Path;
    std::string copy;
    // The counter lives in the lambda, which is why it is mutable. At the second question the path
    // that the editor was started with is taken from its arguments, and the copy is changed as if
    // the user had saved it.
    User.Meanwhile = [&, questions = 0]() mutable {
        if (++questions == 2) {
            copy = editor.NextStart().at(1);
            PutFile(copy, FileContent(copy) + " and new");
        }
    };
    // Longer than the path that the link holds, which is all that its row can tell of its size, yet short.
    Server.Once("RETR", {.Listing = "0123456789"});
    EditRemoteFile(Link, Select({"page.txt -> file.txt"}).front());
    // The first RETR brings 10 of the file's 16 bytes. The row tells of 8 at most, the length of
    // "file.txt", so it cannot show the loss; the second RETR fetches the file again.
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR /page.txt", "RETR /page.txt"));
    EXPECT_THAT(Server.Commands("STOR"), ElementsAre("STOR /page.txt"));
    EXPECT_EQ(fs::path(copy).filename(), "page.txt");
    EXPECT_EQ(FileContent(Server.Root() / "file.txt"), "0123456789abcdef and new");

    // From here on a question is a failure, since an unclear row has to be turned down before one
    // is asked.
    User.Meanwhile = [] { ADD_FAILURE() << "no row names a file to edit"; };
    for (const RemoteEntry& row : Select(UnclearRows))
        EditRemoteFile(Link, row);
    EXPECT_THAT(Server.Commands("RETR"), SizeIs(2));
    for (const std::string& row : UnclearRows)
        EXPECT_THAT(LogText(), HasSubstr("$Nothing was done: " + row + " does not tell"));
    EXPECT_TRUE(Link.MayStart());
}

TEST_F(Links, ADownloadPassesOverThemAndCompletes)
{
    DownloadWalker::Download(Link, Settings, Selection());

    ExpectDownloadedWithoutLinks(*this);
    EXPECT_THAT(Server.Commands("RETR"), UnorderedElementsAre("RETR file", "RETR g"));
    EXPECT_THAT(LogText(), HasSubstr("Download completed (/site/in).\nDownload completed (/site)."));
    EXPECT_THAT(RowNames(), Contains("direct -> out"));
}

TEST_F(Links, ADeleteRemovesTheLinksAndNeverWhatTheyPointTo)
{
    DeleteWalker::Delete(Link, Selection());

    ExpectDeletedWithoutTargets(*this, Server.Root().Path());
    // Links to folders go with DELE, just as files do; a walk into them would reach what they
    // point to.
    EXPECT_THAT(Server.Commands("DELE"), UnorderedElementsAre("DELE direct", "DELE file", "DELE tofile",
                                                              "DELE tofolder", "DELE away", "DELE g"));
    // The order matters, because a folder has to be empty before the server removes it.
    EXPECT_THAT(Server.Commands("RMD"), ElementsAre("RMD /site/in", "RMD /site"));
    EXPECT_THAT(RowNames(), Not(Contains("site")));
}

TEST_F(Links, TheCountLeavesThemOut)
{
    CountFigures figures;
    FolderCounter::CountSelection(Link, Selection(), [&](const CountFigures& latest) { figures = latest; });

    EXPECT_EQ(std::tuple(figures.CountFiles, figures.CountFolders, figures.CountBytes), std::tuple(2, 2, 3));
    EXPECT_TRUE(figures.Done);
    // One visit to each real folder and then back to the start. A link that was followed would
    // show as a further CWD.
    EXPECT_THAT(Server.Commands("CWD"), ElementsAre("CWD /site", "CWD /site/in", "CWD /"));
}

INSTANTIATE_TEST_SUITE_P(Each, RealLinks, ValuesIn(AllFtpServerKinds),
                         [](const auto& test) { return NameOf(test.param); });

struct RealUnclearLinks : TestWithParam<FtpServerKind>, Rig {
    RealUnclearLinks()
    {
        PutUnclearLinks(Real.Root().Path());
        ConnectTo(Real.Port(), Real.User(), Real.Password(), Real.Home());
    }
    RealFtpServer Real{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Each, RealUnclearLinks, ValuesIn(AllFtpServerKinds),
                         [](const auto& test) { return NameOf(test.param); });

TEST_P(RealUnclearLinks, NoCommandNamesTheFileThatALinkSeemsToBe)
{
    const RemoteEntries rows = Select({"a -> b -> file.txt"});
    const FileTree before = TreeContent(Real.Root().Path());
    CountFigures figures;
    FolderCounter::CountSelection(Link, rows, [&](const CountFigures& latest) { figures = latest; });
    DownloadWalker::Download(Link, Settings, rows);
    DeleteWalker::Delete(Link, rows);

    EXPECT_EQ(TreeContent(Real.Root().Path()), before);
    EXPECT_EQ(std::tuple(figures.CountFiles, figures.CountFolders, figures.Done), std::tuple(0, 0, true));
    EXPECT_THAT(Downloaded(), IsEmpty());
    const std::string log = LogText();
    // One line comes from the download and one from the delete; the count passes over links in
    // silence.
    EXPECT_EQ(std::ranges::count(Link.Logbook.Lines(), "Skipped a -> b -> file.txt.", &LogLine::Text), 2) << log;
    EXPECT_THAT(log, AllOf(Not(HasSubstr("DELE")), Not(HasSubstr("RETR"))));
}

TEST_P(RealLinks, ATreeComesDownWithoutThemAndGoesWithoutTheirTargets)
{
    ASSERT_EQ(Selection().size(), 2) << LogText();
    DownloadWalker::Download(Link, Settings, Selection());
    ExpectDownloadedWithoutLinks(*this);

    // The delete has to come last, since it removes the tree that the download needs.
    DeleteWalker::Delete(Link, Selection());
    ExpectDeletedWithoutTargets(*this, Real.Root().Path());
}
