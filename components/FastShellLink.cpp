#include "components/FastShellLink.h"

#include "platform/DesktopEntry.h"
#include "platform/Shell.h"
#include "platform/ShellFolders.h"

#include <array>
#include <filesystem>
#include <functional>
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

/// Runs a step on the file system, and says which path the system refused should it fail.
void Refusable(const std::string& path, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::system_error& error) {
        throw ShortcutError(ShortcutError::Cause::Refused, path, error.what(), error.code());
    }
}

} // namespace

ShortcutError::ShortcutError(Cause cause, std::string path, const std::string& message, std::error_code reason)
    : std::runtime_error(message), Why(cause), Path(std::move(path)), Reason(reason)
{}

void TCreateIn::SetSubfolder(const std::string& path)
{
    if (path.empty() || path == "/")
        Subfolder_.clear();
    else
        Subfolder_ = path.ends_with('/') ? path : path + '/';
}

void TFastShellLink::Execute() const
{
    using enum ShortcutError::Cause;
    const char* role = FolderRoles.at(CreateIn.ShellFolder);
    const std::string shellFolder = ShellFolderPath(role);
    const std::string folder = shellFolder + CreateIn.Subfolder();
    const std::string file = ShortcutFile(folder, LinkName + LinkExtension);
    const std::string failure = "Cannot write the shortcut \"" + LinkName + "\": ";
    if (shellFolder.empty())
        throw ShortcutError(NoShellFolder, role, failure + "There is no folder for \"" + role + '"');
    if (file.empty())
        throw ShortcutError(UnusableName, LinkName, failure + "A name must not be empty or hold a \"/\"");
    const TDesktopEntry entry{.Name = LinkName,
                              .Program = LinkTarget,
                              .Arguments = SplitArguments(ParamString),
                              .WorkingFolder = WorkingDirectory,
                              .TakesFiles = CreateIn.ShellFolder == sfSendTo,
                              .WindowState = WindowStates.at(RunAs)};
    if (CreateIn.CreatePath)
        Refusable(folder, [&] { CreatePrivateFolders(folder); });

    // The entry cannot replace a folder or anything else that is no file.
    std::error_code missing;
    if (const fs::file_status status = fs::status(file, missing); fs::exists(status) && !fs::is_regular_file(status)) {
        const std::error_code reason =
            std::make_error_code(fs::is_directory(status) ? std::errc::is_a_directory : std::errc::file_exists);
        throw ShortcutError(Refused, file, failure + reason.message(), reason);
    }
    try {
        entry.Save(file);
    } catch (const std::system_error& error) {
        throw ShortcutError(Refused, file, error.what(), error.code());
    } catch (const std::runtime_error& error) {
        throw ShortcutError(UnusableEntry, file, error.what());
    }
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
        throw ShortcutError(ShortcutError::Cause::Refused, file, "Cannot delete \"" + file + "\": " + error.message(),
                            error);
    return deleted;
}

void MoveShortcut(const std::string& fromFolder, const std::string& toFolder, const std::string& name)
{
    const std::string target = ShortcutFile(toFolder, name);
    if (target.empty() || !ShortcutExists(fromFolder, name))
        throw ShortcutError(ShortcutError::Cause::NoSuchShortcut, name,
                            "Cannot move the shortcut \"" + name + "\" from \"" + fromFolder + "\" to \"" + toFolder +
                                "\": There is no such shortcut or folder");
    Refusable(toFolder, [&] { CreatePrivateFolders(toFolder); });
    std::error_code error;
    fs::copy_file(ShortcutFile(fromFolder, name), target, fs::copy_options::overwrite_existing, error);
    if (error)
        throw ShortcutError(ShortcutError::Cause::Refused, target,
                            "Cannot write \"" + target + "\": " + error.message(), error);
    DeleteShortcut(fromFolder, name);
}
