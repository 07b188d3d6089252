/*
 * Turns a role name into a folder path by trying two tables in turn. Roles that xdg-user-dirs
 * covers go to UserFolder, which starts from the usual name below the home folder and lets lines
 * of user-dirs.dirs override it. The other roles are looked up in a map of fixed places below the
 * data, cache and configuration folders. Nothing is kept between calls, so a changed environment
 * or user-dirs.dirs shows at the next one, and no folder is created here.
 */
#include "platform/ShellFolders.h"

#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <filesystem>
#include <map>

namespace {

/// The text up to the closing quote, without the backslashes that escape a character.
std::string Unquote(std::string_view text)
{
    std::string value;
    // Skipping the backslash takes the next character as it is, so an escaped quote does not end
    // the text. A missing closing quote ends it at the end of the line.
    for (std::size_t i = 0; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return value;
}

std::vector<std::string> UserDirsLines()
{
    try {
        return ReadLines(ConfigHome() + "user-dirs.dirs");
    } catch (const std::runtime_error&) {
        // Without readable lines, UserFolder stays with the usual names.
        return {};
    }
}

/// A folder of xdg-user-dirs. QStandardPaths knows them too, but not with names that are not UTF-8.
std::string UserFolder(const std::string& variable, const std::string& usualName)
{
    const std::string absolute = variable + "=\"";
    const std::string belowHome = absolute + "$HOME";
    const std::string home = HomeFolder();
    std::string folder = home + usualName;
    // The loop does not stop at a match, so the last fitting line wins, as it would in a shell.
    // Values that start with neither $HOME nor / are passed over.
    for (const std::string& rawLine : UserDirsLines()) {
        const std::string line = Trim(rawLine);
        if (line.starts_with(belowHome))
            folder = home + Unquote(line.substr(belowHome.size()));
        else if (line.starts_with(absolute + '/'))
            folder = Unquote(line.substr(absolute.size()));
    }
    // Pointing a folder at the home folder is how it is turned off.
    const std::filesystem::path path = std::filesystem::path(folder + '/').lexically_normal();
    // Both sides are normalized, since joining leaves double slashes: with the home /home/ann/,
    // the value $HOME/Music gives /home/ann//Music/ and then /home/ann/Music/. The value $HOME/
    // comes out as the home folder itself and gives the empty string.
    return path == std::filesystem::path(home).lexically_normal() ? "" : path.string();
}

} // namespace

std::string ShellFolderPath(std::string_view role)
{
    struct UserDir {
        std::string_view Role;
        const char* Variable;
        const char* UsualName;
    };
    constexpr UserDir UserDirs[] = {
        {"Desktop", "XDG_DESKTOP_DIR", "Desktop"},
        {"Personal", "XDG_DOCUMENTS_DIR", "Documents"},
        {"My Music", "XDG_MUSIC_DIR", "Music"},
        {"My Pictures", "XDG_PICTURES_DIR", "Pictures"},
        {"My Video", "XDG_VIDEOS_DIR", "Videos"},
        {"Templates", "XDG_TEMPLATES_DIR", "Templates"},
        {"{374DE290-123F-4565-9164-39C4925E467B}", "XDG_DOWNLOAD_DIR", "Downloads"}, // the downloads
    };
    // The comparison is exact, case included.
    for (const auto& [name, variable, usualName] : UserDirs) {
        if (role == name)
            return UserFolder(variable, usualName);
    }

    std::map<std::string_view, std::string> folders = {
        {"AppData", DataHome()},
        {"Cache", CacheHome()},
        {"Fonts", DataHome() + "fonts/"},
        {"Local AppData", DataHome()},
        {"Programs", DataHome() + "applications/"},
        {"SendTo", DataHome() + "Thunar/sendto/"},
        {"Start Menu", DataHome() + "applications/"},
        {"Startup", ConfigHome() + "autostart/"},
    };
    // The map's keys are views, which is sound here because they point to string literals that
    // outlive it.
    for (const char* own : {"Favorites", "NetHood", "PrintHood", "Quick Launch", "Recent"})
        folders[own] = DataFolderPath() + own + '/';
    const auto folder = folders.find(role);
    return folder == folders.end() ? "" : folder->second;
}
