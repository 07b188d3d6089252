#include "platform/FileStream.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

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
