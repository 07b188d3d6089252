#include "tests/support/Files.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path()) {}

TempFolder::TempFolder(const std::string& parent) : Root(fs::path(parent) / "tessaro-test-XXXXXX")
{
    if (!mkdtemp(Root.data()))
        throw std::runtime_error("cannot create " + Root);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(Root, ignored);
}

void PutFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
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
    do
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (std::tie(now.tv_sec, now.tv_nsec) <= std::tie(status.st_ctim.tv_sec, status.st_ctim.tv_nsec));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.write(content.data(), std::ssize(content)).flush())
        throw std::runtime_error("cannot change " + path);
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
        if (entry.is_regular_file())
            tree[entry.path().lexically_relative(folder)] = FileContent(entry.path());
    }
    return tree;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

SmallFileSystem::SmallFileSystem(std::string folder, std::size_t bytes) : Folder(std::move(folder))
{
    // Private, so that nothing of it reaches the system's own mounts, and gone with the process at the latest.
    const std::string size = "size=" + std::to_string(bytes) + ",mode=0700";
    const auto because = [](const std::string& what) { return what + " (" + std::strerror(errno) + ")"; };
    if (unshare(CLONE_NEWNS) != 0)
        Refusal = because("this process may not have mounts of its own");
    else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        Refusal = errno == EINVAL ? "/ is no mount point here, as in a chroot, so its mounts cannot be made private"
                                  : because("the mounts below / cannot be made private");
    else if (mount("tessaro-test", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
        Refusal = because("this process may not mount a file system of its own");
    else
        Mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (Mounted)
        umount2(Folder.c_str(), MNT_DETACH);
}

bool SetImmutable(const std::string& path, bool on, std::string* refusal)
{
    std::string why;
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    if (file < 0) {
        why = path + " cannot be opened (" + std::strerror(errno) + ")";
    } else if (ioctl(file, FS_IOC_GETFLAGS, &flags) != 0) {
        why = "This file system has no immutable flag";
    } else {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (ioctl(file, FS_IOC_SETFLAGS, &flags) != 0)
            why = errno == EPERM ? "This process may not set the immutable flag"
                                 : "This file system has no immutable flag (" + std::string(std::strerror(errno)) + ")";
    }
    if (file >= 0)
        close(file);
    if (refusal)
        *refusal = why;
    return why.empty();
}

std::string Repeated(const std::string& piece, std::size_t size)
{
    std::string bytes;
    while (bytes.size() < size)
        bytes += piece;
    bytes.resize(size);
    return bytes;
}
