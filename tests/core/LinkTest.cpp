#include "core/DeleteWalker.h"
#include "core/DownloadWalker.h"
#include "core/FolderCounter.h"
#include "core/LocalFiles.h"
#include "tests/core/Rig.h"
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
    std::ranges::copy_if(rows, std::back_inserter(selection),
                         [](const RemoteEntry& row) { return row.OwnName() == "site" || row.OwnName() == "direct"; });
    return selection;
}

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
    const std::string site = JoinPath(rig.Link.Folder.CurrentRemoteDir(), "site");
    EXPECT_THAT(log, AllOf(HasSubstr("Download completed (" + site + ")"), Not(HasSubstr("Given up"))));
}

void ExpectDeletedWithoutTargets(const Rig& rig, const std::string& root)
{
    EXPECT_TRUE(IsGone(root + "/site")) << rig.LogText();
    EXPECT_TRUE(IsGone(root + "/direct"));
    EXPECT_EQ(TreeContent(root), Outside);
}

} // namespace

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
    EXPECT_THAT(Server.Commands("DELE"), UnorderedElementsAre("DELE direct", "DELE file", "DELE tofile",
                                                              "DELE tofolder", "DELE away", "DELE g"));
    EXPECT_THAT(Server.Commands("RMD"), ElementsAre("RMD /site/in", "RMD /site"));
    EXPECT_THAT(RowNames(), Not(Contains("site")));
}

TEST_F(Links, TheCountLeavesThemOut)
{
    CountFigures figures;
    FolderCounter::CountSelection(Link, Selection(), [&](const CountFigures& latest) { figures = latest; });

    EXPECT_EQ(std::tuple(figures.CountFiles, figures.CountFolders, figures.CountBytes), std::tuple(2, 2, 3));
    EXPECT_TRUE(figures.Done);
    EXPECT_THAT(Server.Commands("CWD"), ElementsAre("CWD /site", "CWD /site/in", "CWD /"));
}

INSTANTIATE_TEST_SUITE_P(Each, RealLinks, ValuesIn(AllFtpServerKinds),
                         [](const auto& test) { return NameOf(test.param); });

TEST_P(RealLinks, ATreeComesDownWithoutThemAndGoesWithoutTheirTargets)
{
    ASSERT_EQ(Selection().size(), 2) << LogText();
    DownloadWalker::Download(Link, Settings, Selection());
    ExpectDownloadedWithoutLinks(*this);

    DeleteWalker::Delete(Link, Selection());
    ExpectDeletedWithoutTargets(*this, Real.Root().Path());
}
