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
    for (const std::string& rawLine : UserDirsLines()) {
        const std::string line = Trim(rawLine);
        if (line.starts_with(belowHome))
            folder = home + Unquote(line.substr(belowHome.size()));
        else if (line.starts_with(absolute + '/'))
            folder = Unquote(line.substr(absolute.size()));
    }
    // Pointing a folder at the home folder is how it is turned off.
    const std::filesystem::path path = std::filesystem::path(folder + '/').lexically_normal();
    return path == std::filesystem::path(home).lexically_normal() ? "" : path.string();
}

} // namespace

std::string ShellFolderPath(std::string_view role)
{
    if (role == "Desktop")
        return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    if (role == "Personal")
        return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
    if (role == "My Pictures")
        return UserFolder("XDG_PICTURES_DIR", "Pictures");
    if (role == "Templates")
        return UserFolder("XDG_TEMPLATES_DIR", "Templates");

    std::map<std::string_view, std::string> folders = {
        {"AppData", DataHome()},
        {"Cache", CacheHome()},
        {"Fonts", DataHome() + "fonts/"},
        {"Programs", DataHome() + "applications/"},
        {"SendTo", DataHome() + "Thunar/sendto/"},
        {"Start Menu", DataHome() + "applications/"},
        {"Startup", ConfigHome() + "autostart/"},
    };
    for (const char* own : {"Favorites", "NetHood", "PrintHood", "Quick Launch", "Recent"})
        folders[own] = DataFolderPath() + own + '/';
    return folders[role];
}
