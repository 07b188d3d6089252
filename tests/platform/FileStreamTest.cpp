#include "platform/FileStream.h"

#include "tests/support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(FileStream, RefusesWhatItCouldNotOpenSafely)
{
    const TempFolder folder;
    PutFile(folder / "file", "content");
    mkfifo((folder / "pipe").c_str(), S_IRWXU);
    TFileStream stream;
    EXPECT_THROW(stream.OpenForReading(folder / "pipe", 0, FileLock::None), std::system_error);
    EXPECT_THROW(stream.OpenForWriting(folder / "pipe", 0, FileLock::None), std::system_error);
    EXPECT_THROW(stream.OpenForWriting(folder / "file" + '\0' + "x", 0, FileLock::None), std::system_error);
    EXPECT_THROW(stream.OpenForWriting(folder / "missing", 5, FileLock::None), std::system_error);

    TFileStream other;
    other.OpenForReading(folder / "file", 0, FileLock::Shared);
    EXPECT_NO_THROW(stream.OpenForReading(folder / "file", 0, FileLock::Shared));
    EXPECT_THROW(stream.OpenForWriting(folder / "file", 0, FileLock::Exclusive), std::system_error);
    stream.Close();
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "content"}}));
}

TEST(FileStream, TellsWhyItCouldNotWrite)
{
    TFileStream stream;
    stream.OpenForWriting("/dev/full", 0, FileLock::None);
    stream.BeginWriting();
    stream.Write("only buffered");
    EXPECT_EQ(stream.Close(), std::errc::no_space_on_device);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Close(), std::error_code());
}

namespace {

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

TEST(FileBeside, GrowsUnderAHiddenNameOfItsOwnAndTakesThePlaceOnlyWhenTold)
{
    const TempFolder folder;
    PutFile(folder / "file", "older");
    chmod((folder / "file").c_str(), 0604);
    {
        TFileBeside beside(folder / "file");
        const std::string path = beside.Path();
        EXPECT_EQ(beside.Path(), path);
        EXPECT_EQ(path.substr(0, path.rfind('/')), folder.Path());
        EXPECT_THAT(NameOf(path), testing::MatchesRegex("\\.file\\.[A-Za-z0-9]{6}\\.part"));
        EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "older"}, {NameOf(path), ""}}));
        PutFile(path, "new");
    }
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "older"}}));

    TFileBeside beside(folder / "file");
    EXPECT_NE(NameOf(beside.Path()), NameOf(TFileBeside(folder / "file").Path()));
    PutFile(beside.Path(), "new");
    beside.TakePlace();
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "new"}}));
    EXPECT_EQ(fs::status(folder / "file").permissions(), fs::perms(0604));

    // A target that has gone is simply created.
    TFileBeside again(folder / "gone");
    PutFile(again.Path(), "x");
    again.TakePlace();
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "new"}, {"gone", "x"}}));
}

TEST(FileBeside, ReplacesWhereALinkLeadsAndFitsALongName)
{
    const TempFolder folder;
    PutFile(folder / "real/target", "older");
    symlink((folder / "real/target").c_str(), (folder / "link").c_str());
    TFileBeside beside(folder / "link");
    EXPECT_EQ(beside.Path().substr(0, beside.Path().rfind('/')), folder / "real");
    PutFile(beside.Path(), "new");
    beside.TakePlace();
    EXPECT_EQ(FileContent(folder / "real/target"), "new");
    struct stat link = {};
    EXPECT_TRUE(lstat((folder / "link").c_str(), &link) == 0 && S_ISLNK(link.st_mode));

    // Of a name of the longest kind, as much is kept as fits, and no character is cut in two.
    std::string name;
    while (name.size() + 3 <= NAME_MAX)
        name += "\xE2\x82\xAC"; // €, of three bytes
    PutFile(folder / name, "older");
    TFileBeside longer(folder / name);
    const std::string part = NameOf(longer.Path());
    EXPECT_LE(part.size(), NAME_MAX);
    EXPECT_TRUE(part.starts_with('.' + name.substr(0, 240) + '.')) << part;
    EXPECT_EQ(part.size(), 1 + 240 + 1 + 6 + 5);
}

TEST(FileBeside, KeepsAPrivateFileAndItsOtherNamesAsTheyWere)
{
    const TempFolder folder;
    PutFile(folder / "file", "older");
    chmod((folder / "file").c_str(), 0600);
    ASSERT_EQ(link((folder / "file").c_str(), (folder / "other name").c_str()), 0);
    TFileBeside beside(folder / "file");
    // Not readable by others while it arrives, nor after a kill.
    EXPECT_EQ(fs::status(beside.Path()).permissions(), fs::perms(0600));
    PutFile(beside.Path(), "new");
    beside.TakePlace();
    // A rename would have left the other name on the older content.
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "new"}, {"other name", "new"}}));
    EXPECT_EQ(fs::status(folder / "file").permissions(), fs::perms(0600));
}

TEST(FileBeside, RefusesATargetThatCouldNotBeWrittenTo)
{
    const TempFolder folder;
    mkdir((folder / "folder").c_str(), S_IRWXU);
    TFileBeside beside(folder / "folder");
    EXPECT_THROW(beside.Path(), std::system_error);
    EXPECT_THROW(beside.TakePlace(), std::system_error);
    TFileBeside nowhere(folder / "missing/file");
    EXPECT_THROW(nowhere.Path(), std::system_error);
    EXPECT_EQ(TreeContent(folder.Path()), FileTree{});
}

TEST(FileStream, ReadsAPieceAndCutsAFileOff)
{
    const TempFolder folder;
    PutFile(folder / "file", "0123456789");
    EXPECT_EQ(LocalFileBytes(folder / "file", 3, 4), "3456");
    EXPECT_EQ(LocalFileBytes(folder / "file", 8, 4), "89");
    TruncateLocalFile(folder / "file", 5);
    EXPECT_EQ(FileContent(folder / "file"), "01234");
    EXPECT_THROW(LocalFileBytes(folder / "missing", 0, 1), std::system_error);
    EXPECT_THROW(TruncateLocalFile(folder / "missing", 0), std::system_error);
}
