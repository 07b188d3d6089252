#include "platform/TextLines.h"

#include "platform/Descriptor.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace testing;

TEST(TextLines, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_THAT(SplitLines(""), IsEmpty());
    EXPECT_THAT(SplitLines("a\rb\nc\r\nd"), ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(SplitLines("\na\r\r\nb\n\r"), ElementsAre("", "a", "", "b", ""));
}

TEST(TextLines, ReplacesAFileThroughItsLinkAndKeepsItsModeUnlessPrivate)
{
    const TempFolder folder;
    const std::string name = "M\xFCller";
    PutFile(folder / name, "old");
    fs::permissions(folder / name, fs::perms(0666));
    fs::create_symlink(name, folder / "link");

    WriteLines(folder / "link", {"a", "", "\xE9"});
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{name, "a\r\n\r\n\xE9\r\n"}, {"link", "a\r\n\r\n\xE9\r\n"}}));
    EXPECT_THAT(ReadLines(folder / name), ElementsAre("a", "", "\xE9"));
    EXPECT_EQ(fs::status(folder / name).permissions(), fs::perms(0666));

    WriteLines(folder / name, {"secret"}, FileAccess::Private);
    EXPECT_EQ(fs::status(folder / name).permissions(), fs::perms(0600));
}

TEST(TextLines, AWriteThatFailsHalfWayLeavesOnlyTheOldFile)
{
    const TempFolder folder;
    PutFile(folder / "file", "old");
    ForkedProcess writer([&] {
        const rlimit tenBytes{10, 10};
        setrlimit(RLIMIT_FSIZE, &tenBytes);
        std::signal(SIGXFSZ, SIG_IGN);
        WriteFile(folder / "file", RandomBytes(100));
    });
    EXPECT_FALSE(writer.Wait());
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "old"}}));
}

TEST(TextLines, TheDraftOfAKilledWriterIsGoneWithTheNextWriteOfThatFile)
{
    const TempFolder folder;
    const std::string content = RandomBytes(100);
    const auto killedWriting = [&] {
        ForkedProcess writer([&] {
            const rlimit tenBytes{10, 10}, noCoreFile{0, 0};
            setrlimit(RLIMIT_FSIZE, &tenBytes);
            setrlimit(RLIMIT_CORE, &noCoreFile);
            WriteFile(folder / "file", content);
        });
        EXPECT_FALSE(writer.Wait());
    };
    const auto drafts = [&] {
        int count = 0;
        for (const auto& [name, inside] : TreeContent(folder.Path()))
            count += name.starts_with(".file.") && inside.size() == 10 ? 1 : 0;
        return count;
    };

    // What only looks like a draft, another file's draft, and one that its writer still holds.
    const FileTree others = {{".file.tessaro-12ab", "x"},
                             {"file.tessaro-1", "x"},
                             {".other.tessaro-5", "x"},
                             {".tessaro-7", "x"},
                             {".file.tessaro-", "x"}};
    PutTree(folder.Path(), others);
    PutFile(folder / ".file.tessaro-99", "held");
    const TDescriptor held(open((folder / ".file.tessaro-99").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(held.Get(), LOCK_EX), 0);

    for (int kill = 1; kill <= 3; ++kill) {
        killedWriting();
        EXPECT_EQ(drafts(), 1) << "after kill " << kill;
    }
    WriteFile(folder / "file", "new");
    FileTree expected = others;
    expected.insert({{"file", "new"}, {".file.tessaro-99", "held"}});
    EXPECT_EQ(TreeContent(folder.Path()), expected);
}

TEST(TextLines, RefusesWhatIsNoOrdinaryFileOrTooLargeAndNamesIt)
{
    const TempFolder folder;
    mkfifo((folder / "pipe").c_str(), 0600);
    for (const std::string& path : {folder / "pipe", folder / "missing/file", folder.Path()}) {
        EXPECT_THAT([&] { ReadFile(path); }, ThrowsMessage<std::runtime_error>(HasSubstr(path)));
        EXPECT_THAT([&] { WriteFile(path, "x"); }, ThrowsMessage<std::runtime_error>(HasSubstr(path)));
    }
    EXPECT_EQ(ReadFileIfExists(folder / "missing"), std::nullopt);
    EXPECT_THROW(ReadFileIfExists("/dev/zero"), std::runtime_error);

    const std::string content = RandomBytes(200'000);
    PutFile(folder / "large", content);
    EXPECT_EQ(ReadFile(folder / "large", content.size()), content);
    EXPECT_THROW(ReadFile(folder / "large", content.size() - 1), std::runtime_error);
    EXPECT_THROW(ReadFile("/proc/self/status", 10), std::runtime_error) << "claims to be empty";
}
