/*
 * Checks how text files are split, read and replaced, above all that a writer which fails or is
 * killed leaves the old file whole. Size limits on forked children stop a write at a known byte,
 * and a system call filter takes away unnamed files, so that both ways of making a draft are run.
 * Limits and filters hold for the rest of a process's life, which is why they are set in children
 * and not in the test itself.
 */
#include "platform/TextLines.h"

#include "platform/Descriptor.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace fs = std::filesystem;
using namespace testing;

TEST(TextLines, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_THAT(SplitLines(""), IsEmpty());
    EXPECT_THAT(SplitLines("a\rb\nc\r\nd"), ElementsAre("a", "b", "c", "d"));
    // \r\n counts as one line end, but \r\r\n as two, which gives the empty line after "a". The
    // text's last line end closes a line and starts no further one.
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
    // The tree is read through the link, so both names show the new content. Had the write
    // replaced the link itself, the file would still hold "old".
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{name, "a\r\n\r\n\xE9\r\n"}, {"link", "a\r\n\r\n\xE9\r\n"}}));
    EXPECT_THAT(ReadLines(folder / name), ElementsAre("a", "", "\xE9"));
    EXPECT_EQ(fs::status(folder / name).permissions(), fs::perms(0666));

    // Private access wins over the mode that the existing file had.
    WriteLines(folder / name, {"secret"}, FileAccess::Private);
    EXPECT_EQ(fs::status(folder / name).permissions(), fs::perms(0600));
}

TEST(TextLines, AWriteThatFailsHalfWayLeavesOnlyTheOldFile)
{
    const TempFolder folder;
    PutFile(folder / "file", "old");
    ForkedProcess writer([&] {
        // The limit lets ten of the hundred bytes through. With SIGXFSZ ignored the next write
        // fails with EFBIG instead of ending the process, so the writer gets to clean up, and no
        // draft may remain.
        const rlimit tenBytes{10, 10};
        setrlimit(RLIMIT_FSIZE, &tenBytes);
        std::signal(SIGXFSZ, SIG_IGN);
        WriteFile(folder / "file", RandomBytes(100));
    });
    EXPECT_FALSE(writer.Wait());
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "old"}}));
}

namespace {

/// Has the system refuse this process a file without a name, as some file systems do. False where it may not filter
/// its own system calls.
bool RefuseUnnamedFiles()
{
    // Loads the flags of openat from its third argument or those of open from its second, and
    // answers EOPNOTSUPP where they ask for an unnamed file; other calls pass. The jump numbers
    // count the instructions to skip, so a line added or removed changes them. The test is for
    // __O_TMPFILE, since O_TMPFILE also contains O_DIRECTORY and would catch the opening of any
    // folder.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_JMP | BPF_JA, 2),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {.len = std::size(filter), .filter = filter};
    // Without this setting first, the kernel refuses a filter from a process without privileges.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

/// In a child, which ends by the signal of the size limit where it is given one.
bool Write(const std::string& path, const std::string& content, bool withoutUnnamedFiles, rlim_t sizeLimit)
{
    return ForkedProcess([&] {
               if (withoutUnnamedFiles && !RefuseUnnamedFiles())
                   throw std::runtime_error("no filter");
               // SIGXFSZ keeps its default action here, so the write past the limit kills the
               // process and none of its cleaning up runs. That signal would also dump core, which
               // the second limit prevents.
               const rlimit size{sizeLimit, sizeLimit}, noCoreFile{0, 0};
               setrlimit(RLIMIT_FSIZE, &size);
               setrlimit(RLIMIT_CORE, &noCoreFile);
               WriteFile(path, content);
           })
        .Wait();
}

} // namespace

// A folder may hold a user's file of any name, also of one that a draft could have.
TEST(TextLines, AKilledWriterLeavesTheOldFileAndNoWriteTakesAUsersFileForADraft)
{
    // Names like those of drafts, with a small number, with the largest of 32 bits, with letters
    // after the digits and with no file name in front.
    const FileTree users = {{".file.tessaro-12", "mine"},
                            {".file.tessaro-4294967295", "mine"},
                            {".file.tessaro-12ab", "mine"},
                            {".tessaro-7", "mine"}};
    for (const bool withoutUnnamedFiles : {false, true}) {
        SCOPED_TRACE(withoutUnnamedFiles ? "without unnamed files" : "with unnamed files");
        // Tried beforehand in a child of its own, since a missing filter would otherwise look like
        // the failed writes that are expected below.
        if (withoutUnnamedFiles && !ForkedProcess([] {
                                        if (!RefuseUnnamedFiles())
                                            throw std::runtime_error("no filter");
                                    }).Wait())
            GTEST_SKIP() << "this system lets no process filter its own system calls";
        const TempFolder folder;
        PutTree(folder.Path(), users);
        PutFile(folder / "file", "old");
        // Where every file needs a name, a kill leaves the start of its draft behind, and nothing takes it away.
        const bool unnamed =
            !withoutUnnamedFiles && TDescriptor(open(folder.Path().c_str(), O_TMPFILE | O_WRONLY, 0600));
        // Three kills leave three drafts, also in the first round if the folder's file system has
        // no unnamed files.
        const std::size_t drafts = unnamed ? 0 : 3;
        const auto expectBeside = [&](const std::string& file) {
            const FileTree left = TreeContent(folder.Path());
            // The four files of the user, "file" itself and the drafts: 5 entries, or 8 where
            // files need names.
            ASSERT_EQ(left.size(), users.size() + 1 + drafts);
            EXPECT_EQ(left.at("file"), file);
            for (const auto& [name, content] : users)
                EXPECT_EQ(left.at(name), content) << name;
        };

        for (int kill = 1; kill <= 3; ++kill)
            EXPECT_FALSE(Write(folder / "file", RandomBytes(100), withoutUnnamedFiles, 10));
        expectBeside("old");
        // The write that succeeds adds no draft of its own and leaves the earlier ones.
        ASSERT_TRUE(Write(folder / "file", "new", withoutUnnamedFiles, RLIM_INFINITY));
        expectBeside("new");
    }
}

// However long the file's name, the draft that a kill leaves is named for it in whole characters.
TEST(TextLines, AKilledWritersDraftKeepsItsFilesNameInWholeCharacters)
{
    if (!ForkedProcess([] {
             if (!RefuseUnnamedFiles())
                 throw std::runtime_error("no filter");
         }).Wait())
        GTEST_SKIP() << "this system lets no process filter its own system calls";
    const TempFolder folder;
    std::string name = "a";
    // Ends at 253 bytes, 1 + 84 * 3, as one more character would make 256 and pass the limit of
    // 255. So there is no room to put a dot and a number around the whole name. The single "a" in
    // front shifts the characters, so that a cut at 200 bytes would split one: 66 of them end at
    // 199, the next at 202.
    while (name.size() + 3 <= NAME_MAX)
        name += "\xE2\x82\xAC"; // €, of three bytes
    PutFile(folder / name, "old");
    EXPECT_FALSE(Write(folder / name, RandomBytes(100), true, 10));
    FileTree left = TreeContent(folder.Path());
    ASSERT_EQ(left.size(), 2U);
    // Without the file itself, the one entry left is the draft.
    left.erase(name);
    const std::string draft = left.begin()->first;
    // As many as fit in 200 bytes.
    EXPECT_EQ(draft.substr(0, draft.find(".tessaro-")), '.' + name.substr(0, 1 + 66 * 3));
}

TEST(TextLines, RefusesWhatIsNoOrdinaryFileOrTooLargeAndNamesIt)
{
    const TempFolder folder;
    mkfifo((folder / "pipe").c_str(), 0600);
    // A pipe, a file in a missing folder and a folder: none may be read or replaced, and a pipe
    // must not leave the call waiting for its other end.
    for (const std::string& path : {folder / "pipe", folder / "missing/file", folder.Path()}) {
        EXPECT_THAT([&] { ReadFile(path); }, ThrowsMessage<std::runtime_error>(HasSubstr(path)));
        EXPECT_THAT([&] { WriteFile(path, "x"); }, ThrowsMessage<std::runtime_error>(HasSubstr(path)));
    }
    // Only the missing file counts as absent; /dev/zero exists but never ends, so it has to be an
    // error rather than a read without end.
    EXPECT_EQ(ReadFileIfExists(folder / "missing"), std::nullopt);
    EXPECT_THROW(ReadFileIfExists("/dev/zero"), std::runtime_error);

    const std::string content = RandomBytes(200'000);
    PutFile(folder / "large", content);
    // The limit is inclusive: 200,000 bytes pass with a limit of 200,000 and fail with 199,999.
    // Files in /proc report a size of 0, so the limit has to hold for the bytes read and not just
    // for the reported size.
    EXPECT_EQ(ReadFile(folder / "large", content.size()), content);
    EXPECT_THROW(ReadFile(folder / "large", content.size() - 1), std::runtime_error);
    EXPECT_THROW(ReadFile("/proc/self/status", 10), std::runtime_error) << "claims to be empty";
}
