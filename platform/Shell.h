#pragma once

#include <string>
#include <vector>

// The user's folders and other programs. Every folder returned here is absolute, ends in '/', and is taken from the
// environment at the time of the call.

std::string HomeFolder();
std::string ConfigHome();
std::string DataHome();
std::string CacheHome();

/// Where the program keeps its own files, without creating it.
std::string DataFolderPath();

/// Where the program keeps what it can do without, without creating it.
std::string CacheFolderPath();

/// DataFolderPath, created with mode 0700 when it is missing. Should that fail, so will the use of a file in it, with a
/// message that says why.
std::string DataFolder();

/// Creates the missing folders of the path with mode 0700, or throws std::runtime_error.
void CreatePrivateFolders(const std::string& path);

std::string ExecutablePath();

/// Starts a program with exactly these arguments, without a shell; a name without a slash is looked up in $PATH. The
/// program is not waited for, inherits no open file but the standard ones, and outlives this process. Throws
/// std::runtime_error when it cannot be started.
void StartProgram(const std::string& program, const std::vector<std::string>& arguments);

/// Hands a web address, a mail address or a path to the desktop's opener. False when there is none.
bool OpenAddress(const std::string& address);

/// A new temporary folder with mode 0700, removed with all that is in it when the object goes.
class TPrivateFolder
{
public:
    /// Throws std::runtime_error when the folder cannot be created.
    TPrivateFolder();
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    const std::string& Path() const { return Path_; }

    /// Leaves the folder in place after all.
    void Keep() { Kept = true; }

private:
    std::string Path_;
    bool Kept = false;
};
