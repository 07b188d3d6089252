#pragma once

#include <map>
#include <string>

/// A private folder that is removed, with everything in it, when the object goes.
class TempFolder
{
public:
    /// Below the system's folder for temporary files, or below `parent`.
    TempFolder();
    explicit TempFolder(const std::string& parent);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Without a slash at the end.
    const std::string& Path() const { return Root; }
    std::string operator/(const std::string& name) const { return Root + '/' + name; }

private:
    std::string Root;
};

/// Relative path to content, for every file below a folder.
using FileTree = std::map<std::string, std::string>;

/// Sets or clears the file system's immutable flag of a file or folder, which stops root too. False where the file
/// system cannot or this process may not, with the reason in `refusal` where given.
bool SetImmutable(const std::string& path, bool on, std::string* refusal = nullptr);

/// A file system of a small size of its own, mounted over a folder in a mount namespace of this process alone, so
/// that a test can fill it up. Where this process may not mount, Holds() is false, WhyNot() says what failed, and
/// nothing has changed.
class SmallFileSystem
{
public:
    SmallFileSystem(std::string folder, std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Holds() const { return Mounted; }
    const std::string& WhyNot() const { return Refusal; }

private:
    std::string Folder;
    bool Mounted = false;
    std::string Refusal;
};

/// A file system whose files have no birth time, as on an ext4 made with inodes of 128 bytes, from an image below
/// `imageFolder` and mounted over a folder in a mount namespace of this process alone. Without a birth time, a file
/// that is created after another was removed may have all that tells the other apart: its device and inode. Where this
/// process may not make or mount one, Holds() is false and the reason says why.
class FileSystemWithoutBirthTimes
{
public:
    FileSystemWithoutBirthTimes(std::string folder, const std::string& imageFolder);
    ~FileSystemWithoutBirthTimes();
    FileSystemWithoutBirthTimes(const FileSystemWithoutBirthTimes&) = delete;
    FileSystemWithoutBirthTimes& operator=(const FileSystemWithoutBirthTimes&) = delete;

    bool Holds() const { return Reason.empty(); }
    std::string Reason;

private:
    std::string Folder;
};

/// Creates the missing folders of the path too.
void PutFile(const std::string& path, const std::string& content);
void PutTree(const std::string& folder, const FileTree& tree);

/// Writes the content over the file's start and cuts the file off after it, in place, as a program that writes into
/// an open file does. The change shows in the file's change time even right after an earlier change. Throws when the
/// file cannot be written.
void ChangeInPlace(const std::string& path, const std::string& content);

/// Throws when the file cannot be read.
std::string FileContent(const std::string& path);
FileTree TreeContent(const std::string& folder);

/// Reproducible bytes of all values, in which a shifted or repeated block shows.
std::string RandomBytes(std::size_t size, unsigned seed = 1);

/// The piece again and again, cut at the size.
std::string Repeated(const std::string& piece, std::size_t size);
