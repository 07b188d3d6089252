#include "platform/TextLines.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>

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
