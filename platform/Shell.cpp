/*
 * Finds the user's folders from environment variables with fallbacks, creates private folders, and
 * starts other programs detached from this process. The folder functions build on each other:
 * HomeFolder supplies the fallback for the configuration, data and cache folders, and the
 * program's own folders lie below the latter two. StartProgram forks a short-lived child that runs
 * Spawn and hands its error number back as exit status. Failures become std::system_error by way
 * of Fail, and callers that can do without the result catch it as std::runtime_error.
 */
#include "platform/Shell.h"

#include <csignal>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& path, int error)
{
    throw std::system_error(error, std::generic_category(), "Cannot " + action + " \"" + path + '"');
}

/// Relative paths are ignored, as the XDG rules ask.
std::string FolderOr(const char* path, const std::string& fallback)
{
    // Joining an empty name adds the final slash only where it is missing: /srv and /srv/ both
    // give /srv/. The fallback is returned untouched, so it must bring its own slash.
    return path && path[0] == '/' ? (fs::path(path) / "").string() : fallback;
}

/// Returns an error number, or 0.
int Spawn(char* const* argv)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    // An ignored signal stays ignored across exec. Spawn runs in the forked child, so this process
    // keeps its own handling.
    std::signal(SIGPIPE, SIG_DFL);
    // In a session of its own, the program no longer belongs to this one's terminal.
    setsid();
    return posix_spawnp(nullptr, argv[0], &files, nullptr, argv, environ);
}

} // namespace

std::string HomeFolder()
{
    if (std::string home = FolderOr(getenv("HOME"), ""); !home.empty())
        return home;
    // Reached when HOME is unset, empty or relative. The account's entry is asked next, and / is
    // the last resort.
    const passwd* user = getpwuid(getuid());
    return FolderOr(user ? user->pw_dir : nullptr, "/");
}

std::string ConfigHome()
{
    return FolderOr(getenv("XDG_CONFIG_HOME"), HomeFolder() + ".config/");
}

std::string DataHome()
{
    return FolderOr(getenv("XDG_DATA_HOME"), HomeFolder() + ".local/share/");
}

std::string CacheHome()
{
    return FolderOr(getenv("XDG_CACHE_HOME"), HomeFolder() + ".cache/");
}

std::string DataFolderPath()
{
    return DataHome() + "Kalvaro/Tessaro/";
}

std::string CacheFolderPath()
{
    return CacheHome() + "Kalvaro/Tessaro/";
}

std::string DataFolder()
{
    std::string folder = DataFolderPath();
    try {
        CreatePrivateFolders(folder);
        // A folder that was there already may have a wider mode, which mkdir leaves as it is.
        chmod(folder.c_str(), S_IRWXU);
    } catch (const std::runtime_error&) {
        // The program is of use without the folder, so this must not stop it from starting.
    }
    return folder;
}

void CreatePrivateFolders(const std::string& path)
{
    fs::path folder;
    for (const fs::path& name : fs::path(path)) {
        folder /= name;
        // Creating first and asking later also copes with another process that creates the same
        // folder meanwhile. Names that exist, / among them, fail here and pass the check below.
        if (mkdir(folder.c_str(), S_IRWXU) == 0)
            continue;
        // Kept at once, since the check that follows may change errno.
        const int error = errno;
        if (std::error_code ignored; !fs::is_directory(folder, ignored))
            Fail("create the folder", folder, error);
    }
}

std::string ExecutablePath()
{
    std::error_code ignored;
    std::string path = fs::read_symlink("/proc/self/exe", ignored);
    // What the kernel appends once an update has replaced the running program.
    constexpr std::string_view Replaced = " (deleted)";
    // Where the link cannot be read, path is empty and so is the result.
    if (path.ends_with(Replaced))
        path.resize(path.size() - Replaced.size());
    return path;
}

// QProcess cannot pass arguments that are not UTF-8.
void StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // A go-between starts the program and ends at once, which leaves us no child to reap later.
    const pid_t starter = fork();
    if (starter == 0)
        _exit(Spawn(argv.data()));
    if (starter < 0)
        Fail("start", program, errno);
    int status = 0;
    TEMP_FAILURE_RETRY(waitpid(starter, &status, 0));
    // ENOENT, for one, arrives as exit status 2 and becomes the reason in the exception. A
    // go-between ended by a signal has no such number, so EINTR is given.
    if (status != 0)
        Fail("start", program, WIFEXITED(status) ? WEXITSTATUS(status) : EINTR);
}

bool OpenAddress(const std::string& address)
{
    try {
        // A leading dash would be read as an option: -notes.txt is passed as ./-notes.txt.
        StartProgram("xdg-open", {address.starts_with('-') ? "./" + address : address});
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

TPrivateFolder::TPrivateFolder() : Path_(FolderOr(getenv("TMPDIR"), "/tmp/") + "tessaro-XXXXXX")
{
    // mkdtemp writes the chosen name over the six X, which must end the string, so the slash is
    // added only afterwards.
    if (!mkdtemp(Path_.data()))
        Fail("create the folder", Path_, errno);
    Path_ += '/';
}

TPrivateFolder::~TPrivateFolder()
{
    if (std::error_code ignored; !Kept)
        fs::remove_all(Path_, ignored);
}
