#pragma once

#include <string>
#include <vector>

/// A launcher in the Desktop Entry format.
struct TDesktopEntry {
    std::string Name;
    std::string Program;
    std::vector<std::string> Arguments;
    std::string WorkingFolder; ///< May be empty.

    /// The files that the user has selected follow the arguments.
    bool TakesFiles = false;

    /// "Minimized", "Maximized" or empty. The format has no key for this, so it is only recorded, under one of our own.
    std::string WindowState;

    /// Replaces the file in one step. Throws std::runtime_error when it cannot, when there is no program, and when a
    /// text is not UTF-8, which the format cannot hold.
    void Save(const std::string& path) const;
};
