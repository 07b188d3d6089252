#include "platform/FileBeside.h"

#include "platform/FileStream.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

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
        EXPECT_EQ(NameOf(path), ".file.tessaro.part");
        EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "older"}, {NameOf(path), ""}}));
        PutFile(path, "new");
    }
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "older"}}));

    TFileBeside beside(folder / "file");
    EXPECT_EQ(NameOf(beside.Path()), ".file.tessaro.part");
    // A second writer of the same file, while the first lives, takes a name of its own.
    EXPECT_THAT(NameOf(TFileBeside(folder / "file").Path()),
                testing::MatchesRegex("\\.file\\.tessaro-[A-Za-z0-9]{6}\\.part"));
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

    // A link that leads, by way of another, to where nothing is yet is written through, as opening it would be.
    fs::create_symlink("real/new", folder / "hop");
    fs::create_symlink("hop", folder / "dangling");
    TFileBeside dangling(folder / "dangling");
    PutFile(dangling.Path(), "new");
    dangling.TakePlace();
    EXPECT_EQ(FileContent(folder / "real/new"), "new");
    EXPECT_TRUE(fs::is_symlink(folder / "dangling") && fs::is_symlink(folder / "hop"));

    // Of a name of the longest kind, as much is kept as fits, and no character is cut in two.
    std::string name;
    while (name.size() + 3 <= NAME_MAX)
        name += "\xE2\x82\xAC"; // €, of three bytes
    PutFile(folder / name, "older");
    TFileBeside longer(folder / name);
    const std::string part = NameOf(longer.Path());
    EXPECT_LE(part.size(), NAME_MAX);
    EXPECT_EQ(part, '.' + name.substr(0, 234) + ".tessaro.part");
    // And so does the name that a second writer of the same file takes.
    EXPECT_LE(NameOf(TFileBeside(folder / name).Path()).size(), NAME_MAX);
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

// Only the file under the target's name as the part takes its place is replaced. A link that has taken the name since
// is the user's, and so is where it leads: neither is renamed over nor written into.
TEST(FileBeside, ReplacesNothingThatHasTakenTheTargetsNameSince)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "where the link leads to a file of two names" : "where the link leads to a file");
        const TempFolder folder;
        PutFile(folder / "file", "older");
        PutFile(folder / "mine", "mine");
        if (linked) {
            ASSERT_EQ(link((folder / "mine").c_str(), (folder / "mine too").c_str()), 0);
        }
        {
            TFileBeside beside(folder / "file");
            PutFile(beside.Path(), "new");
            fs::remove(folder / "file");
            fs::create_symlink(folder / "mine", folder / "file");
            try {
                beside.TakePlace();
                ADD_FAILURE() << "a link that took the name was replaced";
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code(), std::errc::file_exists);
            }
        }
        EXPECT_TRUE(fs::is_symlink(folder / "file"));
        FileTree expected = {{"file", "mine"}, {"mine", "mine"}};
        if (linked)
            expected.insert({"mine too", "mine"});
        EXPECT_EQ(TreeContent(folder.Path()), expected);
    }
}

// A copy over a file in place that the record cannot note does not begin, and its failure names the record. The file
// keeps its time, and no room taken for the copy.
TEST(FileBeside, BeginsNoCopyThatTheRecordCannotNoteAndSaysSo)
{
    const TempFolder home, folder;
    const std::string record = home / "record";
    fs::create_directory(record);
    PutFile(folder / "file", "older");
    ASSERT_EQ(link((folder / "file").c_str(), (home / "second name").c_str()), 0);
    struct stat before = {};
    ASSERT_EQ(stat((folder / "file").c_str(), &before), 0);
    {
        TFileRemover remover(record);
        TFileBeside beside(folder / "file", {}, &remover);
        PutFile(beside.Path(), RandomBytes(4 << 20));
        try {
            beside.TakePlace();
            ADD_FAILURE() << "the copy began unrecorded";
        } catch (const RecordFault& fault) {
            EXPECT_EQ(fault.code(), std::errc::is_a_directory);
            EXPECT_THAT(fault.what(), testing::StartsWith("cannot write " + record + ": "));
        }
    }
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "older"}}));
    struct stat after = {};
    ASSERT_EQ(stat((folder / "file").c_str(), &after), 0);
    EXPECT_EQ(after.st_blocks, before.st_blocks);
    EXPECT_EQ(std::pair(after.st_mtim.tv_sec, after.st_mtim.tv_nsec),
              std::pair(before.st_mtim.tv_sec, before.st_mtim.tv_nsec));
}

namespace {

/// Has the process killed at its next removal of a name, on whichever of its threads, before the name goes. False where
/// it may not filter its own system calls.
bool KilledAtTheNextRemoval()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    const sock_fprog program = {.len = std::size(filter), .filter = filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

/// Has every lock that the process asks for fail with ENOLCK, as on a network file system without locks. False where
/// it may not filter its own system calls.
bool LocksFail()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {.len = std::size(filter), .filter = filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

} // namespace

// A kill leaves the part of the file that was being written, or, once that has taken the file's place, the older
// file under the part's name. The next run takes either away.
TEST(FileBeside, TakesAwayWhatAKilledWriterLeftAtAnyMoment)
{
    if (!ForkedProcess([] {
             if (!KilledAtTheNextRemoval())
                 throw std::runtime_error("no filter");
         }).Wait())
        GTEST_SKIP() << "this system lets no process filter its own system calls";
    const TempFolder home, folder;
    const std::string record = home / "record";
    PutTree(folder.Path(), {{"during", "older"}, {"placing", "older"}});
    // One file is on its way, the other is taking its target's place.
    ForkedProcess([&] {
        TFileRemover remover(record);
        TFileBeside during(folder / "during", {}, &remover);
        PutFile(during.Path(), "half");
        TFileBeside placing(folder / "placing", {}, &remover);
        PutFile(placing.Path(), "new");
        KilledAtTheNextRemoval();
        placing.TakePlace();
    }).Wait();
    ASSERT_EQ(TreeContent(folder.Path()), (FileTree{{".during.tessaro.part", "half"},
                                                    {".placing.tessaro.part", "older"},
                                                    {"during", "older"},
                                                    {"placing", "new"}}));

    TFileRemover remover(record);
    for (const std::string name : {"during", "placing"}) {
        TFileBeside beside(folder / name, {}, &remover);
        EXPECT_EQ(NameOf(beside.Path()), '.' + name + ".tessaro.part");
        EXPECT_EQ(FileContent(beside.Path()), "");
        PutFile(beside.Path(), "newest");
        beside.TakePlace();
    }
    remover.Finish();
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"during", "newest"}, {"placing", "newest"}}));
}

// Files of a part's name that the program did not make stay, and so does a part that another instance of the program
// is still writing; the part takes another name.
TEST(FileBeside, TakesNoUsersFileNorAPartThatIsStillWrittenForALeftover)
{
    const TempFolder home, folder;
    const std::string record = home / "record";
    const FileTree users = {{".file.tessaro.part", "mine"}, {".file.tessaro-abc123.part", "mine too"}};
    PutTree(folder.Path(), users);
    PutFile(folder / "file", "older");
    symlink((folder / "elsewhere").c_str(), (folder / ".link.tessaro.part").c_str());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ForkedProcess writer([&] {
        TFileRemover remover(record);
        TFileBeside beside(folder / "held", {}, &remover);
        PutFile(beside.Path(), "being written");
        if (write(ready[1], "!", 1) == 1)
            pause();
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    close(ready[1]);
    {
        TFileRemover remover(record);
        TFileBeside beside(folder / "file", {}, &remover);
        EXPECT_THAT(NameOf(beside.Path()), testing::MatchesRegex("\\.file\\.tessaro-[A-Za-z0-9]{6}\\.part"));
        EXPECT_THAT(NameOf(TFileBeside(folder / "held", {}, &remover).Path()), testing::HasSubstr("tessaro-"));
        EXPECT_THAT(NameOf(TFileBeside(folder / "link", {}, &remover).Path()), testing::HasSubstr("tessaro-"));
        PutFile(beside.Path(), "new");
        beside.TakePlace();
    }
    writer.Kill();
    FileTree expected = users;
    expected.insert({{"file", "new"}, {".held.tessaro.part", "being written"}});
    EXPECT_EQ(TreeContent(folder.Path()), expected);
    EXPECT_TRUE(fs::is_symlink(folder / ".link.tessaro.part"));

    // Once that writer has gone, the next run takes away what it left.
    TFileRemover remover(record);
    TFileBeside again(folder / "held", {}, &remover);
    EXPECT_EQ(NameOf(again.Path()), ".held.tessaro.part");
    EXPECT_EQ(FileContent(again.Path()), "");
}

// Whether a file may be read has nothing to do with whether it is the program's to remove.
TEST(FileBeside, RemovesAnOlderFileThatItsOwnerMayWriteButNotRead)
{
    const TempFolder folder;
    PutFile(folder / "file", "older");
    chmod((folder / "file").c_str(), 0200);
    // Root may read it all the same, so the work is done as nobody.
    constexpr uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_TRUE(chown(folder.Path().c_str(), nobody, nobody) == 0 &&
                    chown((folder / "file").c_str(), nobody, nobody) == 0);
    }
    ForkedProcess replacing([&] {
        if (chdir(folder.Path().c_str()) != 0 || (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)))
            throw std::runtime_error("cannot become nobody");
        TFileRemover remover("./record");
        for (int round = 0; round < 2; ++round) {
            TFileBeside beside("./file", {}, &remover);
            PutFile(beside.Path(), "new");
            beside.TakePlace();
        }
        remover.Finish();
    });
    ASSERT_TRUE(replacing.Wait());
    chmod((folder / "file").c_str(), 0600);
    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "new"}}));
}

namespace {

std::string Attribute(const std::string& path, const std::string& name)
{
    std::string value(256, '\0');
    const ssize_t size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(std::max<ssize_t>(size, 0));
    return size < 0 ? "(none)" : value;
}

/// An access list in the form the kernel keeps it: its owner, one more user, its group, the mask and the others.
std::string AccessList(std::uint32_t otherUser)
{
    struct Entry {
        std::uint16_t Tag, Permissions;
        std::uint32_t Id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, ~0U}, {0x02, 4, otherUser}, {0x04, 4, ~0U}, {0x10, 4, ~0U}, {0x20, 0, ~0U}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    return bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
}

} // namespace

TEST(FileBeside, GivesTheNewFileTheAttributesAndAccessListOfTheOlder)
{
    const TempFolder folder;
    PutFile(folder / "file", "older");
    const std::string list = AccessList(4321);
    if (setxattr((folder / "file").c_str(), "user.origin", "site", 4, 0) != 0 ||
        setxattr((folder / "file").c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";
    TFileBeside beside(folder / "file");
    PutFile(beside.Path(), "new");
    setxattr(beside.Path().c_str(), "user.stray", "x", 1, 0);
    beside.TakePlace();

    EXPECT_EQ(TreeContent(folder.Path()), (FileTree{{"file", "new"}}));
    EXPECT_EQ(Attribute(folder / "file", "user.origin"), "site");
    EXPECT_EQ(Attribute(folder / "file", "system.posix_acl_access"), list);
    EXPECT_EQ(Attribute(folder / "file", "user.stray"), "(none)");
}

// A file with other names is written over where it is. On a disk without room for its new content beside the part,
// it must stay exactly as it was, under all of its names; where the room is there, all of them take the new content.
TEST(FileBeside, WritesOverAFileInPlaceOnlyWhereItsNewContentHasRoom)
{
    const TempFolder folder;
    const SmallFileSystem disk(folder.Path(), 4'000'000);
    if (!disk.Holds())
        GTEST_SKIP() << disk.WhyNot();
    const std::string older = RandomBytes(500'000, 2);
    PutFile(folder / "file", older);
    ASSERT_EQ(link((folder / "file").c_str(), (folder / "other name").c_str()), 0);
    {
        TFileBeside beside(folder / "file");
        PutFile(beside.Path(), RandomBytes(3'000'000));
        try {
            beside.TakePlace();
            ADD_FAILURE() << "a full disk went unnoticed";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_space_on_device);
        }
    }
    EXPECT_TRUE(TreeContent(folder.Path()) == (FileTree{{"file", older}, {"other name", older}}));

    TFileBeside beside(folder / "file");
    PutFile(beside.Path(), RandomBytes(1'000'000));
    beside.TakePlace();
    EXPECT_TRUE(TreeContent(folder.Path()) ==
                (FileTree{{"file", RandomBytes(1'000'000)}, {"other name", RandomBytes(1'000'000)}}));
}

namespace {

/// Lets this process's files grow to that size at most; a write beyond fails, or, where `killed`, has the kernel's
/// SIGXFSZ kill the process.
void LimitFiles(rlim_t size, bool killed = false)
{
    signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    const rlimit limit{size, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

/// Writes the content over the target in place, stopped once it has written that much.
void WriteOverHalfway(TFileRemover& remover, const std::string& target, const std::string& content, bool killed,
                      rlim_t written = 1 << 20)
{
    TFileBeside beside(target, {}, &remover);
    PutFile(beside.Path(), content);
    LimitFiles(written, killed);
    try {
        beside.TakePlace();
    } catch (const std::system_error&) {
    }
}

/// A file of 2 MiB with a second name, so that it is written over in place.
std::string LinkedFile(const TempFolder& folder, const TempFolder& elsewhere, const std::string& content)
{
    const std::string path = folder / "file";
    PutFile(path, content);
    if (link(path.c_str(), (elsewhere / "second name").c_str()) != 0)
        throw std::runtime_error("cannot link");
    return path;
}

void Require(bool condition)
{
    if (!condition)
        throw std::runtime_error("not as expected");
}

} // namespace

// Where a kill or a write error stops a file being written over in place, the file is part new and part old, and the
// part is its only whole new content: it stays, and the next start finishes the copy from it, then takes it away. Where
// the file is not the one that was being written over any more, the part only goes. Where it is the same file but
// something has written into it since, or the copy cannot show that nothing has, both stay, and the user is told.
TEST(FileBeside, FinishesAtTheNextStartWhatAStoppedCopyOverAFileLeft)
{
    const std::string older = RandomBytes(2 << 20, 1);
    const std::string newer = RandomBytes(2 << 20, 2);
    const std::string mixture = newer.substr(0, 1 << 20) + older.substr(1 << 20);
    enum class Then { Kept, StartWithoutRoom, StartUnableToWrite, StartWhileAway, Restored, Replaced, Removed };
    const struct {
        bool Killed;
        rlim_t Written;
        Then Meanwhile;
        std::optional<std::string> Left;
        bool PartStays;
    } cases[] = {
        {true, 1 << 20, Then::Kept, newer, false},
        {false, 1 << 20, Then::Kept, newer, false},
        {true, 1 << 20, Then::StartWithoutRoom, newer, false},
        {true, 1 << 20, Then::StartUnableToWrite, newer, false},
        {true, 1 << 20, Then::StartWhileAway, newer, false},
        {true, 1 << 20, Then::Restored, older, true},
        {false, 1 << 20, Then::Restored, older, true},
        // Killed in the middle of a piece, before the copy could note what it had written.
        {true, (1 << 20) + 1000, Then::Kept, newer.substr(0, (1 << 20) + 1000) + older.substr((1 << 20) + 1000), true},
        {true, 1 << 20, Then::Replaced, "the user's", false},
        {false, 1 << 20, Then::Removed, std::nullopt, false},
    };
    for (const auto& [killed, written, meanwhile, left, partStays] : cases) {
        SCOPED_TRACE(testing::Message() << "killed " << killed << " after " << written << ", case "
                                        << static_cast<int>(meanwhile));
        const TempFolder home, folder;
        const std::string record = home / "record";
        const std::string target = LinkedFile(folder, home, older);
        const std::string part = folder / ".file.tessaro.part";
        ForkedProcess([&] {
            TFileRemover remover(record);
            WriteOverHalfway(remover, target, newer, killed, written);
        }).Wait();
        ASSERT_TRUE(FileContent(target).substr(0, 1 << 20) == mixture.substr(0, 1 << 20))
            << "the copy was not stopped halfway";
        ASSERT_TRUE(FileContent(part) == newer);

        if (meanwhile == Then::StartWithoutRoom || meanwhile == Then::StartUnableToWrite) {
            // Without room for the copy, or even for a rewritten record.
            ForkedProcess([&] {
                LimitFiles(meanwhile == Then::StartWithoutRoom ? 1 << 20 : 32);
                TFileRemover{record};
            }).Wait();
            ASSERT_TRUE(FileContent(target) == mixture);
            ASSERT_TRUE(FileContent(part) == newer);
        } else if (meanwhile == Then::StartWhileAway) {
            // As a drive that is not mounted yet.
            fs::rename(folder.Path(), folder.Path() + ".away");
            TFileRemover{record};
            fs::rename(folder.Path() + ".away", folder.Path());
            ASSERT_TRUE(FileContent(target) == mixture);
        } else if (meanwhile == Then::Restored) {
            // Written back into the same file, which is then given its earlier modification time again.
            struct stat before = {};
            ASSERT_EQ(stat(target.c_str(), &before), 0);
            ChangeInPlace(target, older);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        } else if (meanwhile == Then::Replaced) {
            PutFile(folder / "new", "the user's");
            fs::rename(folder / "new", target);
        } else if (meanwhile == Then::Removed) {
            fs::remove(target);
        }
        std::vector<TFileRemover::LeftCopy> told;
        {
            TFileRemover remover(record);
            remover.Finish();
            told = remover.TakeLeftCopies();
        }
        FileTree expected = left ? FileTree{{"file", *left}} : FileTree{};
        if (partStays)
            expected.insert({".file.tessaro.part", newer});
        EXPECT_TRUE(TreeContent(folder.Path()) == expected);
        using Told = std::vector<TFileRemover::LeftCopy>;
        EXPECT_TRUE(told == (partStays ? Told{{part, target}} : Told{}));
        if (left == newer) {
            EXPECT_TRUE(FileContent(home / "second name") == newer);
        }
        // Once told, such a copy is the user's to settle; the part is no file of the program's to take away.
        TFileRemover{record};
        EXPECT_TRUE(TreeContent(folder.Path()) == expected);
        EXPECT_FALSE(fs::exists(record));
    }
}

// In the same run, a copy that a write error stopped is tried again before its file is next judged or replaced, also
// where the file is named through a link; where it fails again, the copy of a newer download takes its place.
TEST(FileBeside, TriesAStoppedCopyAgainBeforeItsFileIsNextJudgedOrReplaced)
{
    const std::string older = RandomBytes(2 << 20, 1);
    const std::string newer = RandomBytes(2 << 20, 2);
    const std::string newest = RandomBytes(2 << 20, 3);
    for (const auto& [room, throughLink] : {std::pair(true, false), std::pair(true, true), std::pair(false, false)}) {
        SCOPED_TRACE(testing::Message() << (room ? "with room again" : "without room")
                                        << (throughLink ? ", linked" : ""));
        const TempFolder home, folder;
        const std::string record = home / "record";
        const std::string target = LinkedFile(folder, home, older);
        const std::string named = throughLink ? home / "link" : target;
        fs::create_symlink(target, home / "link");
        EXPECT_TRUE(ForkedProcess([&] {
                        TFileRemover remover(record);
                        WriteOverHalfway(remover, named, newer, false);
                        Require(fs::exists(folder / ".file.tessaro.part"));
                        if (room) {
                            LimitFiles(RLIM_INFINITY);
                            remover.Settle(named);
                            Require(FileContent(target) == newer && !fs::exists(folder / ".file.tessaro.part"));
                            return;
                        }
                        remover.Settle(target);
                        TFileBeside beside(target, {}, &remover);
                        Require(NameOf(beside.Path()) != ".file.tessaro.part");
                        LimitFiles(RLIM_INFINITY);
                        PutFile(beside.Path(), newest);
                        beside.TakePlace();
                    }).Wait());
        TFileRemover{record};
        EXPECT_TRUE(TreeContent(folder.Path()) == (FileTree{{"file", room ? newer : newest}}));
        EXPECT_FALSE(fs::exists(record));
    }
}

// A stopped copy over a file at the root of a drive waits while the drive is not mounted: the empty folder that it is
// mounted on then is on another device, and no folder of the file's.
TEST(FileBeside, KeepsAStoppedCopyWhileItsDriveIsNotMounted)
{
    const std::string older = RandomBytes(2 << 20, 1);
    const std::string newer = RandomBytes(2 << 20, 2);
    const TempFolder home, drive, mountPoint;
    const SmallFileSystem disk(drive.Path(), 16 << 20);
    if (!disk.Holds())
        GTEST_SKIP() << "this process may not mount a file system of its own";
    const auto mounted = [&](bool on) {
        return on ? mount(drive.Path().c_str(), mountPoint.Path().c_str(), nullptr, MS_BIND, nullptr) == 0
                  : umount2(mountPoint.Path().c_str(), MNT_DETACH) == 0;
    };
    ASSERT_TRUE(mounted(true));
    const std::string record = home / "record";
    const std::string target = mountPoint / "file";
    PutFile(target, older);
    ASSERT_EQ(link(target.c_str(), (mountPoint / "second name").c_str()), 0);
    ForkedProcess([&] {
        TFileRemover remover(record);
        WriteOverHalfway(remover, target, newer, true);
    }).Wait();

    ASSERT_TRUE(mounted(false));
    ASSERT_TRUE(fs::is_empty(mountPoint.Path()));
    TFileRemover{record};
    ASSERT_TRUE(mounted(true));
    TFileRemover{record};
    EXPECT_TRUE(TreeContent(mountPoint.Path()) == (FileTree{{"file", newer}, {"second name", newer}}));
    mounted(false);
}

// Without birth times, a file that the user has removed and written anew may have the device and inode of the one that
// a copy was stopped over. It has been written since: it stays as it is, and so does the part, and the user is told.
TEST(FileBeside, LeavesAFileWrittenAnewWhereAStoppedCopyWasOver)
{
    const std::string older = RandomBytes(2 << 20, 1);
    const std::string newer = RandomBytes(2 << 20, 2);
    const TempFolder home, images, folder;
    const FileSystemWithoutBirthTimes disk(folder.Path(), images.Path());
    if (!disk.Holds())
        GTEST_SKIP() << disk.Reason;
    const std::string record = home / "record";
    const std::string target = folder / "file";
    const std::string part = folder / ".file.tessaro.part";
    PutFile(target, older);
    ASSERT_EQ(link(target.c_str(), (folder / "second name").c_str()), 0);
    ForkedProcess([&] {
        TFileRemover remover(record);
        WriteOverHalfway(remover, target, newer, true);
    }).Wait();
    ASSERT_TRUE(FileContent(part) == newer);

    const std::optional<FileIdentity> stopped = IdentityAt(target);
    struct stat before = {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    fs::remove(target);
    fs::remove(folder / "second name");
    // The file system keeps its times in whole seconds.
    while (time(nullptr) <= before.st_ctim.tv_sec)
        sched_yield();
    PutFile(target, older);
    ASSERT_EQ(IdentityAt(target), stopped) << "the new file did not take the inode of the one that it replaced";

    TFileRemover remover(record);
    remover.Finish();
    EXPECT_TRUE(remover.TakeLeftCopies() == (std::vector<TFileRemover::LeftCopy>{{part, target}}));
    EXPECT_TRUE(TreeContent(folder.Path()) == (FileTree{{"file", older}, {".file.tessaro.part", newer}}));
}

// Where locks fail, the program cannot tell whether another instance keeps the same record: none rewrites it from
// what it knows itself, which would lose the copy that the other has begun since.
TEST(FileBeside, KeepsWhatAnotherInstanceRecordedWhereLocksFail)
{
    if (!ForkedProcess([] {
             if (!LocksFail())
                 throw std::runtime_error("no filter");
         }).Wait())
        GTEST_SKIP() << "this system lets no process filter its own system calls";
    const std::string older = RandomBytes(2 << 20, 1);
    const std::string newer = RandomBytes(2 << 20, 2);
    const TempFolder home, folder;
    const std::string record = home / "record";
    const std::string target = LinkedFile(folder, home, older);
    ForkedProcess([&] {
        LocksFail();
        TFileRemover first(record);
        std::optional<TFileRemover> second(std::in_place, record);
        WriteOverHalfway(first, target, newer, false);
        LimitFiles(RLIM_INFINITY);
        second.reset();
        kill(getpid(), SIGKILL);
    }).Wait();
    ASSERT_TRUE(FileContent(target) != newer);

    TFileRemover{record};
    EXPECT_TRUE(TreeContent(folder.Path()) == (FileTree{{"file", newer}}));
}
