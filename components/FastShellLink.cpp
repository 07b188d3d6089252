#include "components/FastShellLink.h"

#include "platform/DesktopEntry.h"
#include "platform/Shell.h"
#include "platform/ShellFolders.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

/// In the order of TFastShellFolder.
constexpr std::array FolderRoles = {"Desktop", "Start Menu", "Programs",  "Startup", "Personal", "My Pictures",
                                    "SendTo",  "Templates",  "PrintHood", "Recent",  "Favorites"};

/// In the order of TRunAs.
constexpr std::array WindowStates = {"", "Minimized", "Maximized"};

constexpr const char* LinkExtension = ".lnk";

/// Empty when the two do not make a file in that folder.
std::string ShortcutFile(const std::string& folder, std::string_view name)
{
    if (name.ends_with(LinkExtension))
        name.remove_suffix(std::string_view(LinkExtension).size());
    if (!folder.starts_with('/') || name.empty() || name.find('/') != name.npos)
        return {};
    return fs::path(folder) / (std::string(name) + ".desktop");
}

std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    bool quoted = false;
    bool between = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!quoted && (text[i] == ' ' || text[i] == '\t')) {
            between = true;
            continue;
        }
        if (std::exchange(between, false))
            arguments.emplace_back();
        if (text.substr(i).starts_with("\\\""))
            arguments.back() += text[++i];
        else if (text[i] == '"')
            quoted = !quoted;
        else
            arguments.back() += text[i];
    }
    return arguments;
}

} // namespace

void TCreateIn::SetSubfolder(const std::string& path)
{
    if (path.empty() || path == "/")
        Subfolder_.clear();
    else
        Subfolder_ = path.ends_with('/') ? path : path + '/';
}

void TFastShellLink::Execute() const
{
    const char* role = FolderRoles.at(CreateIn.ShellFolder);
    const std::string shellFolder = ShellFolderPath(role);
    const std::string folder = shellFolder + CreateIn.Subfolder();
    const std::string file = ShortcutFile(folder, LinkName + LinkExtension);
    const std::string failure = "Cannot write the shortcut \"" + LinkName + "\": ";
    if (shellFolder.empty())
        throw std::runtime_error(failure + "There is no folder for \"" + role + '"');
    if (file.empty())
        throw std::runtime_error(failure + "A name must not be empty or hold a \"/\"");
    const TDesktopEntry entry{.Name = LinkName,
                              .Program = LinkTarget,
                              .Arguments = SplitArguments(ParamString),
                              .WorkingFolder = WorkingDirectory,
                              .TakesFiles = CreateIn.ShellFolder == sfSendTo,
                              .WindowState = WindowStates.at(RunAs)};
    if (CreateIn.CreatePath)
        CreatePrivateFolders(folder);
    entry.Save(file);
}

bool ShortcutExists(const std::string& folder, const std::string& name)
{
    std::error_code ignored;
    return fs::is_regular_file(ShortcutFile(folder, name), ignored);
}

bool DeleteShortcut(const std::string& folder, const std::string& name)
{
    if (!ShortcutExists(folder, name))
        return false;
    const std::string file = ShortcutFile(folder, name);
    std::error_code error;
    const bool deleted = fs::remove(file, error);
    if (error)
        throw std::system_error(error, "Cannot delete \"" + file + '"');
    return deleted;
}

void MoveShortcut(const std::string& fromFolder, const std::string& toFolder, const std::string& name)
{
    const std::string target = ShortcutFile(toFolder, name);
    if (target.empty() || !ShortcutExists(fromFolder, name))
        throw std::runtime_error("Cannot move the shortcut \"" + name + "\" from \"" + fromFolder + "\" to \"" +
                                 toFolder + "\": There is no such shortcut or folder");
    CreatePrivateFolders(toFolder);
    std::error_code error;
    fs::copy_file(ShortcutFile(fromFolder, name), target, fs::copy_options::overwrite_existing, error);
    if (error)
        throw std::system_error(error, "Cannot write \"" + target + '"');
    DeleteShortcut(fromFolder, name);
}
