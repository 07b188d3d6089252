#include "platform/FileRemover.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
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

/// A file of the program's own under the path, made by an earlier run that was killed.
void LeftByAKilledRun(const std::string& record, const std::string& path)
{
    ForkedProcess run([&] {
        TFileRemover remover(record);
        PutFile(path, "left");
        remover.Own(path, Opened(path));
        kill(getpid(), SIGKILL);
    });
    run.Wait();
}

} // namespace

// A name goes at once, yet never a file that has taken the name since; the files' blocks are given back by the time
// that the remover has finished or gone.
TEST(FileRemover, RemovesANameOnlyWhileItHoldsTheFileAndGivesEverythingBackByTheEnd)
{
    const TempFolder folder;
    const std::size_t descriptors = OpenDescriptors();
    {
        TFileRemover remover;
        for (int file = 0; file < 1000; ++file) {
            PutFile(folder / std::to_string(file), "older");
            remover.Remove(folder / std::to_string(file), Opened(folder / std::to_string(file)));
        }
        PutFile(folder / "7", "older");
        TDescriptor seven = Opened(folder / "7");
        PutFile(folder / "new", "new");
        fs::rename(folder / "new", folder / "7");
        remover.Remove(folder / "7", std::move(seven));
        EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"7", "new"}}));
        remover.Finish();
        EXPECT_EQ(OpenDescriptors(), descriptors);

        for (int file = 0; file < 200; ++file) {
            PutFile(folder / ("later" + std::to_string(file)), "older");
            remover.Remove(folder / ("later" + std::to_string(file)),
                           Opened(folder / ("later" + std::to_string(file))));
        }
    }
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"7", "new"}}));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// What a killed run owned is a leftover to a later run that keeps the same record, as long as it stays under its
// path; a user's file that takes the path is none, nor is anything under a record that is lost or torn.
TEST(FileRemover, KnowsTheLeftoversOfAKilledRunByTheirIdentity)
{
    const TempFolder home, folder;
    const std::string record = home / "record";
    for (const char* name : {"left", "replaced", "moved", "other"})
        LeftByAKilledRun(record, folder / name);
    PutFile(folder / "replaced.new", "the user's");
    fs::rename(folder / "replaced.new", folder / "replaced");
    fs::rename(folder / "moved", folder / "moved away");
    {
        TFileRemover remover(record);
        const std::vector<std::string> expected = {folder / "left", folder / "other"};
        EXPECT_EQ(remover.Leftovers(folder.Path()), expected);
        EXPECT_EQ(remover.Leftovers(folder / "l"), std::vector<std::string>{folder / "left"});
        for (const char* name : {"left", "replaced", "moved away"})
            remover.RemoveLeftover(folder / name);
        EXPECT_EQ(TreeContent(folder.Path()),
                  (FileTree{{"moved away", "left"}, {"other", "left"}, {"replaced", "the user's"}}));
    }
    // What is left stays a leftover.
    EXPECT_EQ(TFileRemover(record).Leftovers(folder.Path()), std::vector<std::string>{folder / "other"});

    // Torn: whatever the bytes, nothing is taken for a leftover that is not one.
    const std::string text = FileContent(record);
    ASSERT_FALSE(text.empty());
    for (std::size_t size = 0; size + 1 < text.size(); ++size) {
        PutFile(record, text.substr(0, size));
        EXPECT_TRUE(TFileRemover(record).Leftovers(folder.Path()).empty()) << size;
    }
    PutFile(record, text.substr(0, text.size() - 1) + " " + text);
    EXPECT_TRUE(TFileRemover(record).Leftovers(folder.Path()).empty());
}
