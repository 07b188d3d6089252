#pragma once

#include "platform/Component.h"

#include <stdexcept>
#include <string>
#include <system_error>

enum TRunAs { raNormal, raMinimized, raMaximized };

enum TFastShellFolder {
    sfDesktop,
    sfStartMenu,
    sfProgramsMenu,
    sfStartup,
    sfMyDocuments,
    sfMyPictures,
    sfSendTo,
    sfTemplates,
    sfPrintHood,
    sfRecent,
    sfFavorites,
};

/// Why a shortcut could not be written, moved or deleted, in parts, so that a window can say it in its own words.
/// `what()` says it all in English.
class ShortcutError : public std::runtime_error
{
public:
    enum class Cause {
        NoShellFolder, ///< The user has no such folder; `Path` is its role, as "Desktop".
        UnusableName,  ///< An empty name, or one with a "/".
        UnusableEntry, ///< No target, or a text that is not UTF-8.
        NoSuchShortcut,
        Refused, ///< The system refused `Path` for `Reason`.
    };

    ShortcutError(Cause cause, std::string path, const std::string& message, std::error_code reason = {});

    Cause Why;
    std::string Path;
    std::error_code Reason;
};

/// Where a shortcut goes.
class TCreateIn
{
public:
    /// Whether missing folders are created.
    bool CreatePath = true;
    TFastShellFolder ShellFolder = sfDesktop;

    /// The path below the shell folder, with or without a leading '/'. It ends in '/' unless it is empty.
    const std::string& Subfolder() const { return Subfolder_; }
    void SetSubfolder(const std::string& path);

private:
    std::string Subfolder_;
};

/// Writes a shortcut, as a desktop entry, into one of the user's shell folders.
class TFastShellLink : public TComponent
{
public:
    using TComponent::TComponent;

    TCreateIn CreateIn;
    std::string LinkName = "My New ShellLink"; ///< Without an extension.
    std::string LinkTarget;

    /// Blanks separate the arguments, double quotes hold one together, and \" is a quote itself.
    std::string ParamString;
    std::string WorkingDirectory;
    TRunAs RunAs = raNormal;

    /// Writes the shortcut over one of the same name. One in the send-to folder passes the selected files on. Throws
    /// ShortcutError when the user has no such folder or the shortcut cannot be saved; nothing is written then.
    void Execute() const;
};

// These take a shell folder (as from TKReg::GetDirDesktop) and a shortcut's name with or without ".lnk". An empty
// folder holds no shortcuts. Where they fail they throw ShortcutError.

bool ShortcutExists(const std::string& folder, const std::string& name);

/// Whether there was a shortcut to delete. Throws when it is there and stays.
bool DeleteShortcut(const std::string& folder, const std::string& name);

/// Creates the target folder, replaces a shortcut there, and deletes the one it came from. Throws when the shortcut is
/// missing or cannot be put in place, and it then stays where it was.
void MoveShortcut(const std::string& fromFolder, const std::string& toFolder, const std::string& name);
