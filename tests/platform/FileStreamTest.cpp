#include "platform/FileStream.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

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

TEST(FileStream, TakesAwayAFileThatItCreatedAndNeverBeganButNoFilePutInItsPlace)
{
    const TempFolder folder;
    TFileStream stream;
    stream.OpenForWriting(folder / "new", 0, FileLock::Exclusive);
    EXPECT_EQ(stream.Close(), std::error_code());
    EXPECT_EQ(TreeContent(folder.Path()), FileTree());

    stream.OpenForWriting(folder / "new", 0, FileLock::Exclusive);
    PutFile(folder / "saved", "the user's");
    std::filesystem::rename(folder / "saved", folder / "new");
    EXPECT_EQ(stream.Close(), std::error_code());
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"new", "the user's"}}));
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
