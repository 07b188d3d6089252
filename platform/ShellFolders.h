#pragma once

#include <string>
#include <string_view>

/// The user's folder for a role: "Desktop", "Start Menu", "Programs", "Startup", "SendTo", "Personal", "My Pictures",
/// "Templates", "Fonts", "Cache" or "AppData". The desktop has none for "Favorites", "Quick Launch", "NetHood",
/// "PrintHood" and "Recent", so these lie below the program's data folder.
///
/// The path ends in '/' and need not exist. It is empty for an unknown role and for a folder the user has turned off.
std::string ShellFolderPath(std::string_view role);
