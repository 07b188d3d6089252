#include "platform/FileRemover.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TDescriptor Opened(const std::string& path)
{
    return TDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::size_t OpenDescriptors()
{
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

/// Files of the program's own, made by a run that was killed.
void LeftByAKilledRun(const std::string& record, const std::vector<std::string>& paths)
{
    ForkedProcess run([&] {
        TFileRemover remover(record);
        for (const std::string& path : paths) {
            PutFile(path, "left");
            remover.Own(path, {IdentityOf(Opened(path)).value()});
        }
        kill(getpid(), SIGKILL);
    });
    run.Wait();
}

} // namespace

// Names go on the thread, or at once where that is asked for, yet never a file that has taken a name since; the files'
// blocks are given back by the time that the remover has finished or gone.
TEST(FileRemover, RemovesANameOnlyWhileItHoldsTheFileAndGivesEverythingBackByTheEnd)
{
    const TempFolder folder;
    const std::size_t descriptors = OpenDescriptors();
    const FileTree left = {{"7", "new"}, {"replaced", "new"}};
    {
        TFileRemover remover;
        for (int file = 0; file < 1000; ++file) {
            PutFile(folder / std::to_string(file), "older");
            remover.RemoveLater(folder / std::to_string(file), IdentityAt(folder / std::to_string(file)).value());
        }
        remover.Settle(folder / "7");
        EXPECT_FALSE(fs::exists(folder / "7"));
        PutFile(folder / "7", "new");
        PutFile(folder / "replaced", "older");
        TDescriptor replaced = Opened(folder / "replaced");
        PutFile(folder / "new", "new");
        fs::rename(folder / "new", folder / "replaced");
        remover.Remove(folder / "replaced", std::move(replaced));
        PutFile(folder / "now", "older");
        remover.Remove(folder / "now", Opened(folder / "now"));
        EXPECT_FALSE(fs::exists(folder / "now"));
        remover.Finish();
        EXPECT_EQ(TreeContent(folder.Path()), left);
        EXPECT_EQ(OpenDescriptors(), descriptors);

        for (int file = 0; file < 200; ++file) {
            const std::string path = folder / ("later" + std::to_string(file));
            PutFile(path, "older");
            remover.RemoveLater(path, IdentityAt(path).value());
        }
    }
    EXPECT_EQ(TreeContent(folder.Path()), left);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// What a killed run made is taken away by the next run that keeps the same record, where it is still under its path;
// a user's file that has taken the path since is none of it. A torn record only leaves files behind.
TEST(FileRemover, TakesAwayWhatAKilledRunLeftAndNothingElse)
{
    const TempFolder home, folder;
    const std::string record = home / "record";
    LeftByAKilledRun(record, {folder / "left", folder / "replaced", folder / "moved"});
    PutFile(folder / "replaced.new", "the user's");
    fs::rename(folder / "replaced.new", folder / "replaced");
    fs::rename(folder / "moved", folder / "moved away");
    TFileRemover{record};
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"moved away", "left"}, {"replaced", "the user's"}}));

    LeftByAKilledRun(record, {folder / "torn"});
    const std::string line = FileContent(record);
    for (std::size_t size = 0; size + 1 < line.size(); ++size) {
        PutFile(record, line.substr(0, size));
        TFileRemover{record};
        ASSERT_TRUE(fs::exists(folder / "torn")) << size;
    }
    PutFile(record, line.substr(0, line.size() - 1) + line);
    TFileRemover{record};
    EXPECT_TRUE(fs::exists(folder / "torn"));
    // A path with a NUL, escaped or not, is no path of a file, nor the path cut short there; the lines after it count.
    const std::string withNul =
        line.substr(0, line.size() - 1) + "%00x\n" + line.substr(0, line.size() - 1) + std::string("\0x\n", 3);
    PutFile(record, withNul);
    TFileRemover{record};
    EXPECT_TRUE(fs::exists(folder / "torn"));
    PutFile(record, withNul + line);
    TFileRemover{record};
    EXPECT_FALSE(fs::exists(folder / "torn"));
}

// A run that finds the record's last line torn, and may not rewrite the record as another instance shares it, adds its
// own lines after that one: they count all the same.
TEST(FileRemover, LinesAddedAfterATornOneCount)
{
    const TempFolder home, folder;
    const std::string record = home / "record";
    LeftByAKilledRun(record, {folder / "earlier"});
    const std::string line = FileContent(record);
    for (const std::size_t size : {std::size_t(3), line.size() / 2, line.size() - 1}) {
        PutFile(record, line.substr(0, size));
        {
            const TDescriptor shared(open(home.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_EQ(flock(shared.Get(), LOCK_EX), 0);
            LeftByAKilledRun(record, {folder / "later"});
        }
        TFileRemover{record};
        EXPECT_FALSE(fs::exists(folder / "later")) << size;
    }
}
