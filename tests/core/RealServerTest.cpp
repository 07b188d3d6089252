#include "core/Batch.h"
#include "core/DeleteWalker.h"
#include "core/FolderCounter.h"
#include "core/Navigator.h"
#include "tests/core/Rig.h"
#include "tests/support/RealServers.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>

namespace fs = std::filesystem;
using namespace testing;

namespace {

struct RealServer : TestWithParam<FtpServerKind>, Rig {
    void LogIn(const std::string& folder = "")
    {
        ConnectTo(Real.Port(), Real.User(), Real.Password(), Real.Home() + folder);
    }
    void Serve(const FileTree& tree) const { PutTree(Real.Root().Path(), tree); }
    FileTree Served() const { return TreeContent(Real.Root().Path()); }

    RealFtpServer Real{GetParam()};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Each, RealServer, ValuesIn(AllFtpServerKinds),
                         [](const auto& test) { return NameOf(test.param); });

TEST_P(RealServer, ATreeGoesUpIsCountedComesDownAndIsDeleted)
{
    FileTree tree = {{"site/big", RandomBytes(700'000)}, {"site/empty", ""}, {"site/a/b/c/deep", "deep"}};
    for (const char* name : {"two  blanks", "Grüße/<b>ü", "say \"hi\"/it's", "-rf", "50% & more;"})
        tree[std::string("site/") + name] = std::string("line\r\nends\n") + name;
    if (GetParam() != FtpServerKind::Pyftpdlib) // it takes only UTF-8
        tree["site/M\xFCller/\xE4"] = "Latin-1";
    PutTree(Local.Path(), tree);
    LogIn();
    QueueTools.AddPaths({Local / "site"});
    Upload();
    EXPECT_TRUE(Served() == tree) << LogText();

    CountFigures figures;
    FolderCounter::CountSelection(Link, Select({"site"}), [&](const CountFigures& latest) { figures = latest; });
    EXPECT_EQ(figures.CountFiles, std::ssize(tree));

    Download({"site"});
    EXPECT_TRUE(Downloaded() == tree) << LogText();
    Delete({"site"});
    EXPECT_TRUE(fs::is_empty(Real.Root().Path())) << LogText();
}

TEST_P(RealServer, TheOffsetOfAResumeThatNeverStartedShiftsNoOtherFile)
{
    const std::string content = RandomBytes(5000);
    Serve({{"a", content}, {"z", content}});
    PutFile(Target / "z", "stump");
    const TDescriptor unwritable(open((Target / "z").c_str(), O_RDONLY)); // even for root
    flock(unwritable.Get(), LOCK_EX);
    User.FileAnswer = FileAction::Append;
    LogIn();

    Download({"z"});
    Enqueue("new", "hello");
    Upload();
    EXPECT_EQ(Served()["new"], "hello");
    Download({"a", "z"});
    EXPECT_TRUE(Downloaded()["a"] == content);
}

// A resume asks again for the end of the stump, which each server sends as the file holds it, zeros too.
TEST_P(RealServer, AResumeHasTheStumpsEndSentAgainAsItIs)
{
    const std::string zeros(1'000'000, '\0');
    const std::string other = RandomBytes(1'000'000, 3);
    Serve({{"zeros", zeros}, {"other", other}});
    PutFile(Target / "zeros", zeros.substr(0, 300'000));
    PutFile(Target / "other", other.substr(0, 300'001));
    User.FileAnswer = FileAction::Append;
    LogIn();

    Download({"zeros", "other"});
    // A stump of zeros cannot show where the server began: that file comes whole, beside the user's start, and only
    // the other is resumed.
    EXPECT_TRUE(Downloaded() == (FileTree{{"zeros", zeros}, {"other", other}})) << LogText();
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr(" REST 295905."));
    EXPECT_EQ(log.find(" REST "), log.rfind(" REST ")) << log;
}

// The end of the server's file shows whether the local file goes on from it: each server sends it from the offset
// that it agreed to. One that takes no offset sends its file from the start, which shows nothing.
TEST_P(RealServer, AnAppendGoesOnlyOntoTheStartOfTheLocalFile)
{
    const std::string content = RandomBytes(1'000'000, 5);
    const FileTree before = {{"start", content.substr(0, 500'000)}, {"other", RandomBytes(500'000, 6)}};
    Serve(before);
    User.FileAnswer = FileAction::Append;
    LogIn();
    Enqueue("start", content);
    Enqueue("other", content);
    Upload();
    EXPECT_TRUE(Served()["start"] == content) << LogText();
    EXPECT_TRUE(Served()["other"] == before.at("other"));
    EXPECT_THAT(QueuedNames(), ElementsAre("other"));

    Serve(before);
    const RestIgnoringProxy proxy(Real.Port());
    Rig ignoringRest;
    ignoringRest.ConnectTo(proxy.Port(), Real.User(), Real.Password(), Real.Home());
    ignoringRest.User.FileAnswer = FileAction::Append;
    ignoringRest.Enqueue("start", content);
    ignoringRest.Upload();
    EXPECT_TRUE(Served() == before) << ignoringRest.LogText();
    EXPECT_THAT(ignoringRest.QueuedNames(), ElementsAre("start"));
    EXPECT_GT(proxy.RestsAnswered(), 0);
}

// What each server keeps of a transfer that broke off because its file changed is parts of several versions, over an
// older file too. The upload removes it, so that a later run has nothing to take for a start of the file.
TEST_P(RealServer, ACopyOfAFileThatKeptChangingIsRemovedAndTheFileGoesUpWholeLater)
{
    LogIn();
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older file" : "onto nothing");
        Serve(older ? FileTree{{"f", "older"}} : FileTree{});
        Enqueue("f", RandomBytes(8'000'000, 3));
        const std::string path = Local / "0/f";
        int changes = 0;
        std::int64_t last = 0;
        const TFtpProgress progress = Link.Ftp.KFTP.OnProgress;
        Link.Ftp.KFTP.OnProgress = [&](std::int64_t count, bool& abort) {
            progress(count, abort);
            if (last < 1'000'000 && count >= 1'000'000 && changes < Batch::MostTries)
                ChangeInPlace(path, RandomBytes(8'000'000, 10 + ++changes));
            last = count;
        };
        User.FileAnswer = FileAction::Overwrite;
        Upload();
        EXPECT_EQ(changes, Batch::MostTries);
        EXPECT_THAT(QueuedNames(), ElementsAre("f"));
        EXPECT_THAT(Served(), Not(Contains(Key("f")))) << LogText();
        EXPECT_THAT(LogText(), HasSubstr("$Removed from the server: "));

        Link.Ftp.KFTP.OnProgress = progress;
        User.FileAnswer = FileAction::Append;
        Upload();
        EXPECT_TRUE(Served()["f"] == FileContent(path)) << LogText();
        EXPECT_EQ(Queue.Count(), 0);
        fs::remove(Real.Root() / "f");
        Link.Logbook.Clear();
    }
}

TEST_P(RealServer, ALinkAtTheTargetMeetsTheExistsRule)
{
    Serve({{"real.html", "precious"}});
    fs::create_symlink("real.html", Real.Root() / "index.html");
    LogIn();
    Enqueue("index.html", "new");
    Upload();
    EXPECT_THAT(User.AskedAbout, ElementsAre("index.html"));
    EXPECT_EQ(Served()["real.html"], "precious");
}

TEST_P(RealServer, DeletingOddNamesAndLinksTakesNothingElse)
{
    // Cut off at its quote, the start folder would be "w".
    const std::string start = "w\" x";
    const FileTree kept = {{start + "/keep/x", "1"}, {"x", "2"}, {"out/x", "3"}, {"w/d/y", "4"}};
    Serve(kept);
    for (const char* odd : {"d", " ", "keep ", "keep\r", "\xFF\xF4keep", "kee*", "..\\keep", "~", "\"keep\""})
        Serve({{start + '/' + odd + "/y", "odd"}});
    fs::create_symlink("../../out", Real.Root() / (start + "/d/link"));
    LogIn('/' + start);

    RemoteEntries rows = Link.Folder.List.Rows();
    rows.erase(std::ranges::find(rows, "keep", &RemoteEntry::Name));
    DeleteWalker::Delete(Link, rows);
    EXPECT_THAT(Served(), AllOf(IsSupersetOf(kept), Not(Contains(Key(start + "/d/y"))))) << LogText();
}

// "to-other/.." is this folder by its letters, but a server that follows the link there finds the folder above the
// link's target, whose a.txt is not this one.
TEST_P(RealServer, ARenameThroughALinkAndBackReplacesNothing)
{
    const std::string top = Real.Home() == "/" ? "" : Real.Home();
    const FileTree tree = {{"ren/a.txt", "file A"}, {"a.txt", "precious"}, {"other/x", "x"}};
    Serve(tree);
    fs::create_symlink("../other", Real.Root() / "ren/to-other");
    LogIn("/ren");
    Navigator navigation(Link);
    navigation.GoTo(top + "/ren");
    User.Typed = {"to-other/../a.txt"};
    navigation.AskAndRename(Select({"a.txt"}).front());
    EXPECT_TRUE(Served() == tree) << LogText();
}

// A new name with a slash moves the file, wherever the name leads, but replaces nothing that is there: the server
// would, without a word.
TEST_P(RealServer, ARenameByAPathMovesTheFileButReplacesNothing)
{
    const std::string top = Real.Home() == "/" ? "" : Real.Home();
    struct Case {
        std::string Typed;
        /// Where a file that the name would replace lies. Empty where the name always leads to a folder.
        std::string Taken;
        /// Where the file is found when it is moved. Empty where no server need move it.
        std::string MovedTo;
    };
    const Case cases[] = {
        {"sub/b.txt", "ren/sub/b.txt", "ren/sub/b.txt"},
        {"./sub/./B.TXT", "ren/sub/B.TXT", "ren/sub/B.TXT"},
        {"sub/b.txt/", "ren/sub/b.txt", ""},
        {"to-other/b.txt", "other/b.txt", "other/b.txt"},
        {"-l/b.txt", "ren/-l/b.txt", "ren/-l/b.txt"},          // a folder named like an option
        {"[s]u*/b.txt", "ren/[s]u*/b.txt", "ren/[s]u*/b.txt"}, // and like a pattern that matches sub
        {"../b.txt", "b.txt", "b.txt"},
        {top + "/other/b.txt", "other/b.txt", "other/b.txt"},
        {"sub/../b.txt", "ren/b.txt", "ren/b.txt"},
        {"../ren/b.txt", "ren/b.txt", "ren/b.txt"},
        {"sub/..", "", ""},
        {"sub/b c.txt", "ren/sub/b c.txt", "ren/sub/b c.txt"},
        {"sub/ b.txt", "ren/sub/ b.txt", "ren/sub/ b.txt"},
    };
    Serve({{"ren/a.txt", "file A"}});
    LogIn("/ren");
    Navigator navigation(Link);
    for (const Case& test : cases) {
        for (const bool taken : {true, false}) {
            if (!taken && test.MovedTo.empty())
                continue;
            SCOPED_TRACE(test.Typed + (taken ? " onto a file" : " to a free name"));
            for (const fs::directory_entry& entry : fs::directory_iterator(Real.Root().Path()))
                fs::remove_all(entry.path());
            FileTree tree = {
                {"ren/a.txt", "file A"}, {"ren/sub/x", "x"}, {"ren/-l/x", "x"}, {"ren/[s]u*/x", "x"}, {"other/x", "x"}};
            if (taken && !test.Taken.empty())
                tree[test.Taken] = "precious B";
            Serve(tree);
            fs::create_symlink("../other", Real.Root() / "ren/to-other");
            navigation.GoTo(top + "/ren"); // the folder that the server was in is gone
            Link.Logbook.Clear();

            User.Typed = {test.Typed};
            navigation.AskAndRename(Select({"a.txt"}).front());
            if (taken) {
                EXPECT_TRUE(Served() == tree) << LogText();
                EXPECT_THAT(LogText(),
                            AllOf(HasSubstr("$Nothing was done: renaming a.txt to " + test.Typed + " would replace "),
                                  Not(HasSubstr("RNFR"))));
            } else {
                tree.erase("ren/a.txt");
                tree[test.MovedTo] = "file A";
                EXPECT_TRUE(Served() == tree) << LogText();
            }
        }
    }
}

// Many servers leave dot files out of a listing, and some read a leading "~" as the home folder in one command and as
// a folder's name in the next. So a listing proves no name free, and no folder entered to list it is sure to be the
// one that RNTO writes into.
TEST_P(RealServer, ARenameReplacesNoEntryThatTheListingLeavesOut)
{
    struct Case {
        std::string Typed;
        /// Where the entry lies that the name would replace, or that would take the entry where the name is free.
        std::string Lies;
        bool Taken;
    };
    const Case cases[] = {
        {".hidden", "ren/.hidden", true},
        {".hdir", "ren/.hdir/x", true},
        {"sub/.hidden", "ren/sub/.hidden", true},
        {"sub/.hdir", "ren/sub/.hdir/x", true},
        {"sub/file.txt", "ren/sub/file.txt", true},
        {"sub/dir", "ren/sub/dir/x", true},
        {"~/b.txt", "ren/~/b.txt", true},
        {"~/b.txt", "b.txt", true},
        {".new", "ren/.new", false},
        {"sub/.new", "ren/sub/.new", false},
    };
    Serve({{"ren/a.txt", "file A"}});
    LogIn("/ren");
    Navigator navigation(Link);
    const std::string top = Real.Home() == "/" ? "" : Real.Home();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Typed + " with " + test.Lies);
        for (const fs::directory_entry& entry : fs::directory_iterator(Real.Root().Path()))
            fs::remove_all(entry.path());
        FileTree tree = {{"ren/a.txt", "file A"}, {"ren/sub/y", "y"}};
        if (test.Taken)
            tree[test.Lies] = "precious";
        Serve(tree);
        navigation.GoTo(top + "/ren");
        Link.Logbook.Clear();

        User.Typed = {test.Typed};
        navigation.AskAndRename(Select({"a.txt"}).front());
        if (test.Taken) {
            EXPECT_TRUE(Served() == tree) << LogText();
            EXPECT_THAT(LogText(), AllOf(HasSubstr("$Nothing was done: renaming a.txt to " + test.Typed + ' '),
                                         Not(HasSubstr("RNFR"))));
        } else {
            tree.erase("ren/a.txt");
            tree[test.Lies] = "file A";
            EXPECT_TRUE(Served() == tree) << LogText();
        }
    }
}

// A link that leads nowhere is no file that SIZE measures nor a folder that CWD enters, but RNTO replaces it.
TEST_P(RealServer, ARenameReplacesNoLinkThatLeadsNowhere)
{
    const std::string top = Real.Home() == "/" ? "" : Real.Home();
    Navigator navigation(Link);
    Serve({{"ren/sub/y", "y"}});
    LogIn("/ren");
    for (const char* typed : {"sub/gone", ".gone", "sub/.gone", "gone"}) {
        SCOPED_TRACE(typed);
        Serve({{"ren/a.txt", "file A"}});
        const fs::path link = Real.Root() / (std::string("ren/") + typed);
        fs::create_symlink("nowhere", link);
        navigation.GoTo(top + "/ren");
        Link.Logbook.Clear();
        User.Typed = {typed};
        navigation.AskAndRename(Select({"a.txt"}).front());
        EXPECT_TRUE(fs::is_symlink(link)) << LogText();
        EXPECT_TRUE(fs::exists(Real.Root() / "ren/a.txt")) << LogText();
        fs::remove(link);
    }
}
