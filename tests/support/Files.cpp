/*
 * Gives tests real files to work on: temporary folders, whole trees, reproducible content, and
 * special file systems mounted over a folder. The plain file helpers throw on failure, while
 * whatever needs special rights reports a reason instead, so that a test can tell a missing right
 * from a broken program. Both mounting classes first give the process private mounts, then mount,
 * and unmount in the destructor only if the mount succeeded.
 */
#include "tests/support/Files.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path()) {}

// mkdtemp() replaces the six X in place, so Root holds the real name afterwards.
TempFolder::TempFolder(const std::string& parent) : Root(fs::path(parent) / "tessaro-test-XXXXXX")
{
    if (!mkdtemp(Root.data()))
        throw std::runtime_error("cannot create " + Root);
}

TempFolder::~TempFolder()
{
    // With an error code remove_all() reports a failure without throwing, which a destructor must
    // not do; what cannot be removed stays behind.
    std::error_code ignored;
    fs::remove_all(Root, ignored);
}

void PutFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Short content may sit in the stream's buffer, so an error such as a full disk can show only
    // at the flush.
    if (!file.write(content.data(), std::ssize(content)).flush())
        throw std::runtime_error("cannot write " + path);
}

void PutTree(const std::string& folder, const FileTree& tree)
{
    for (const auto& [name, content] : tree)
        PutFile(fs::path(folder) / name, content);
}

void ChangeInPlace(const std::string& path, const std::string& content)
{
    // A file system takes the time of a change from a clock that moves on only every few milliseconds.
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot change " + path);
    timespec now = {};
    // Waits until the clock is strictly past the file's last change. At an equal reading the new
    // change time could match the old one.
    do
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (std::tie(now.tv_sec, now.tv_nsec) <= std::tie(status.st_ctim.tv_sec, status.st_ctim.tv_nsec));
    // Opening with `in` as well keeps the file and its content; `out` alone would empty it first.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.write(content.data(), std::ssize(content)).flush())
        throw std::runtime_error("cannot change " + path);
    // With 4 new bytes over 10 old ones, the 6 left over are cut off here.
    fs::resize_file(path, content.size());
}

std::string FileContent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

FileTree TreeContent(const std::string& folder)
{
    FileTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Only regular files get an entry, so an empty folder leaves no trace in the result.
        if (entry.is_regular_file())
            tree[entry.path().lexically_relative(folder)] = FileContent(entry.path());
    }
    return tree;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    // The standard fixes this generator's output, so a seed gives the same bytes everywhere; the
    // low byte of each number is used.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

namespace {

// Must be called right after the call that failed, since later calls may change errno.
std::string Because(const std::string& what)
{
    return what + " (" + std::strerror(errno) + ")";
}

/// Empty where this process now has mounts of its own that reach no other process; else what failed.
std::string WhyNoMountsOfItsOwn()
{
    if (unshare(CLONE_NEWNS) != 0)
        return Because("this process may not have mounts of its own");
    // A new namespace starts with copies of the old mounts, which may still pass changes on to the
    // originals. Making all of them private, from / downwards, stops that.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errno == EINVAL ? "/ is no mount point here, as in a chroot, so its mounts cannot be made private"
                               : Because("the mounts below / cannot be made private");
    return {};
}

} // namespace

SmallFileSystem::SmallFileSystem(std::string folder, std::size_t bytes) : Folder(std::move(folder))
{
    // Private, so that nothing of it reaches the system's own mounts, and gone with the process at the latest.
    const std::string size = "size=" + std::to_string(bytes) + ",mode=0700";
    Refusal = WhyNoMountsOfItsOwn();
    if (!Refusal.empty())
        return;
    if (mount("tessaro-test", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
        Refusal = Because("this process may not mount a file system of its own");
    else
        Mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detaching works even while a file inside is still open.
    if (Mounted)
        umount2(Folder.c_str(), MNT_DETACH);
}

namespace {

// Runs a program found through PATH without its output and waits for it; true only for a normal
// exit with status 0. The command is taken by value because the argument array needs writable
// strings.
bool Ran(std::vector<std::string> command)
{
    std::vector<char*> arguments;
    for (std::string& argument : command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const bool spawned = posix_spawnp(&child, arguments[0], &quiet, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    // `spawned` has to be tested first: without a child the id is still 0, and waitpid() would
    // then wait for any child of the process group.
    return spawned && TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

/// A loop device over the image, open, which lets the image go once it is closed and unmounted; none where there is
/// none to take.
std::pair<int, std::string> LoopDevice(const std::string& image, const std::string& nodeFolder)
{
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int file = open(image.c_str(), O_RDWR | O_CLOEXEC);
    std::pair<int, std::string> device = {-1, {}};
    // Other processes take free devices too.
    for (int tries = 0; tries < 20 && control >= 0 && file >= 0 && device.first < 0; ++tries) {
        // This only names a free device and does not reserve it. If another process configures it
        // first, LOOP_CONFIGURE fails, the device is closed and the next round asks again, up to
        // 20 times.
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        std::string node = "/dev/loop" + std::to_string(number);
        // A container's /dev may lack the node even though the kernel has the device, so one is
        // made in the caller's folder.
        if (access(node.c_str(), F_OK) != 0) {
            node = nodeFolder + "/loop" + std::to_string(number);
            mknod(node.c_str(), S_IFBLK | 0600, makedev(7, number));
        }
        const int loop = open(node.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config = {};
        config.fd = file;
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (loop >= 0 && ioctl(loop, LOOP_CONFIGURE, &config) == 0)
            device = {loop, node};
        else if (loop >= 0)
            close(loop);
    }
    // The image can be closed even on success, as a configured loop device keeps its own reference
    // to it.
    if (file >= 0)
        close(file);
    if (control >= 0)
        close(control);
    return device;
}

} // namespace

FileSystemWithoutBirthTimes::FileSystemWithoutBirthTimes(std::string folder, const std::string& imageFolder)
    : Folder(std::move(folder))
{
    const std::string image = imageFolder + "/ext4.image";
    {
        // truncate() needs an existing file, so the image is created, or an old one emptied,
        // first.
        std::ofstream file(image, std::ios::binary);
    }
    // 32 << 20 is 33554432 bytes, or 32 MiB, which take up almost no space until written. Inodes
    // of 128 bytes have no room for a birth time.
    if (truncate(image.c_str(), 32 << 20) != 0 || !Ran({"mkfs.ext4", "-q", "-F", "-I", "128", image})) {
        Reason = "mkfs.ext4 cannot make a file system here";
        return;
    }
    Reason = WhyNoMountsOfItsOwn();
    if (!Reason.empty())
        return;
    const auto [loop, device] = LoopDevice(image, imageFolder);
    if (loop < 0) {
        Reason = "this process may not set up a loop device";
        return;
    }
    // If the mount fails, closing the device below drops its last user, and the kernel frees it.
    if (mount(device.c_str(), Folder.c_str(), "ext4", MS_NOSUID | MS_NODEV, nullptr) != 0)
        Reason = "this process may not mount an ext4 file system";
    // The mount holds the device from now on.
    close(loop);
}

FileSystemWithoutBirthTimes::~FileSystemWithoutBirthTimes()
{
    // An empty Reason stands for a mount in place, so every failure above has to set it; otherwise
    // this would unmount something else.
    if (Holds())
        umount2(Folder.c_str(), MNT_DETACH);
}

bool SetImmutable(const std::string& path, bool on, std::string* refusal)
{
    std::string why;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    if (file < 0) {
        why = path + " cannot be opened (" + std::strerror(errno) + ")";
    } else if (ioctl(file, FS_IOC_GETFLAGS, &flags) != 0) {
        why = "This file system has no immutable flag";
    } else {
        // Starts from the flags just read, so the file's other flags survive.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (ioctl(file, FS_IOC_SETFLAGS, &flags) != 0)
            why = errno == EPERM ? "This process may not set the immutable flag"
                                 : "This file system has no immutable flag (" + std::string(std::strerror(errno)) + ")";
    }
    if (file >= 0)
        close(file);
    // Also written on success, when it becomes empty.
    if (refusal)
        *refusal = why;
    return why.empty();
}

std::string Repeated(const std::string& piece, std::size_t size)
{
    // "abc" at size 7 grows to 9 bytes and is cut to "abcabca". The piece must not be empty unless
    // the size is 0, or the loop would not end.
    std::string bytes;
    while (bytes.size() < size)
        bytes += piece;
    bytes.resize(size);
    return bytes;
}
