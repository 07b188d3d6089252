#pragma once

#include <cstdint>
#include <string>

/// How far the count of a remote selection has come.
struct CountFigures {
    std::string StartFolder;
    /// The folder listed last; empty before the first.
    std::string CurrentFolder;
    std::int64_t CountFiles = 0;
    std::int64_t CountFolders = 0;
    std::int64_t CountBytes = 0;
    bool Done = false;
};
