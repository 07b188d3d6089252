#pragma once

#include <string>
#include <string_view>

/// The user's folder for a role, named as the shell-folder key names it: "Desktop", "Start Menu", "Programs",
/// "Startup", "SendTo", "Personal", "My Music", "My Pictures", "My Video", "Templates", the downloads'
/// "{374DE290-123F-4565-9164-39C4925E467B}", "Fonts", "Cache", "AppData" or "Local AppData". The desktop has none for
/// "Favorites", "Quick Launch", "NetHood", "PrintHood" and "Recent", so these lie below the program's data folder.
///
/// The path ends in '/' and need not exist. It is empty for an unknown role and for a folder the user has turned off.
std::string ShellFolderPath(std::string_view role);
