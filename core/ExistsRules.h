#pragma once

#include <cstdint>
#include <string>

/// What to do with a file that exists at its target.
enum class FileAction { NeverChosen, Skip, Overwrite, Append, OverwriteIfSizeDiffers };

/// What to do with a folder that exists at its target.
enum class DirAction { NeverChosen, Use, Skip };

/// The last answers to the exists questions, and whether they hold without asking again.
struct ExistsRules {
    FileAction FileExistsAction = FileAction::NeverChosen;
    bool FileActionForAll = false;
    DirAction DirExistsAction = DirAction::NeverChosen;
    bool DirActionForAll = false;
};

struct ExistsQuestion {
    std::string ItemName;
    bool IsFolder = false;
    std::int64_t ExistingSize = 0;
    std::int64_t NewSize = 0;
    bool IsUpload = false;
};
