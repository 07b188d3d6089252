/*
 * Opens the stream on real files, pipes and devices and then compares the whole folder, so a file
 * left behind or lost shows up as well as a wrong error. A refused open throws std::system_error,
 * while Close returns its error as a code. Between the two, a writer calls BeginWriting before its
 * first Write; whether it got that far decides what Close does with a file that the open created.
 */
#include "platform/FileStream.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

TEST(FileStream, RefusesWhatItCouldNotOpenSafely)
{
    const TempFolder folder;
    PutFile(folder / "file", "content");
    // A plain blocking open of a pipe waits for its other end, so a stream that opened one that
    // way would hang here instead of throwing.
    mkfifo((folder / "pipe").c_str(), S_IRWXU);
    TFileStream stream;
    EXPECT_THROW(stream.OpenForReading(folder / "pipe", 0, FileLock::None), std::system_error);
    EXPECT_THROW(stream.OpenForWriting(folder / "pipe", 0, FileLock::None), std::system_error);
    // Cut short at the NUL, this path would name "file", which exists; the whole string has to be
    // refused.
    EXPECT_THROW(stream.OpenForWriting(folder / "file" + '\0' + "x", 0, FileLock::None), std::system_error);
    EXPECT_THROW(stream.OpenForWriting(folder / "missing", 5, FileLock::None), std::system_error);

    // Both streams live in one process, so the lock must belong to the open file, as with flock: a
    // POSIX record lock never conflicts with another of its own process. Two shared locks go
    // together, an exclusive one beside a shared one does not.
    TFileStream other;
    other.OpenForReading(folder / "file", 0, FileLock::Shared);
    EXPECT_NO_THROW(stream.OpenForReading(folder / "file", 0, FileLock::Shared));
    EXPECT_THROW(stream.OpenForWriting(folder / "file", 0, FileLock::Exclusive), std::system_error);
    stream.Close();
    // The refused opens have neither emptied "file" nor created "missing".
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "content"}}));
}

TEST(FileStream, TakesAwayAFileThatItCreatedAndNeverBeganButNoFilePutInItsPlace)
{
    const TempFolder folder;
    TFileStream stream;
    stream.OpenForWriting(folder / "new", 0, FileLock::Exclusive);
    // Closed without BeginWriting, the stream removes the empty file that its open created.
    EXPECT_EQ(stream.Close(), std::error_code());
    EXPECT_EQ(TreeContent(folder.Path()), FileTree());

    stream.OpenForWriting(folder / "new", 0, FileLock::Exclusive);
    PutFile(folder / "saved", "the user's");
    // The name now leads to another file than the open one, so Close has to compare the files
    // themselves and not just find the name taken.
    std::filesystem::rename(folder / "saved", folder / "new");
    EXPECT_EQ(stream.Close(), std::error_code());
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"new", "the user's"}}));
}

// A claim keeps the stream to one file: another that has the name, or none in place of the claimed one, is left as
// it is, and nothing is created for it.
TEST(FileStream, AClaimedOpenLeavesEveryOtherFileAsItIs)
{
    const TempFolder folder;
    PutTree(folder.Path(), {{"own", "own"}, {"other", "the user's"}});
    const std::optional<FileIdentity> own = IdentityAt(folder / "own");
    // An empty claim says that no file may have the name yet, so an existing one is refused. A
    // claim with an identity wants just that file: another under the name gives file_exists, none
    // at all no_such_file_or_directory.
    const std::tuple<const char*, std::optional<FileIdentity>, std::errc> refusals[] = {
        {"other", std::nullopt, std::errc::file_exists},
        {"other", own, std::errc::file_exists},
        {"gone", own, std::errc::no_such_file_or_directory},
    };
    TFileStream stream;
    for (const auto& [name, claimed, refusal] : refusals) {
        try {
            stream.OpenForWriting(folder / name, 0, FileLock::Exclusive, FileClaim{claimed});
            ADD_FAILURE() << name << " was opened";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code(), refusal) << name;
        }
    }
    // The two claims that hold: "own" is still the claimed file, and "new" is free as its empty
    // claim demands.
    for (const auto& [name, claimed] : {std::pair("own", own), std::pair("new", std::optional<FileIdentity>())}) {
        stream.OpenForWriting(folder / name, 0, FileLock::Exclusive, FileClaim{claimed});
        stream.BeginWriting();
        stream.Write("written");
        EXPECT_EQ(stream.Close(), std::error_code());
    }
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"new", "written"}, {"other", "the user's"}, {"own", "written"}}));
}

TEST(FileStream, TellsWhyItCouldNotWrite)
{
    TFileStream stream;
    stream.OpenForWriting("/dev/full", 0, FileLock::None);
    stream.BeginWriting();
    // /dev/full can be opened, but writing to it fails with ENOSPC. These few bytes stay in the
    // buffer, so the error first appears when Close flushes them, and a second Close has nothing
    // more to report.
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
    // Two bytes are left from offset 8, so a piece that reaches past the end comes back shorter
    // than asked for.
    EXPECT_EQ(LocalFileBytes(folder / "file", 8, 4), "89");
    TruncateLocalFile(folder / "file", 5);
    EXPECT_EQ(FileContent(folder / "file"), "01234");
    EXPECT_THROW(LocalFileBytes(folder / "missing", 0, 1), std::system_error);
    EXPECT_THROW(TruncateLocalFile(folder / "missing", 0), std::system_error);
}
