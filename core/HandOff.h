#pragma once

#include <optional>
#include <string>
#include <vector>

// "AddFile.tmp" carries the paths of later starts to the running instance. Both sides lock the file, and the reader
// deletes it under the lock, so no record can fall between reading and deleting.

/// Appends the paths, made absolute. False when the file cannot be written, and then none of them arrive, or when a
/// path holds a line break and had to be left out.
bool HandOver(const std::vector<std::string>& paths);

/// The file's lines, after which it is gone; not the start of a record that a writer left unfinished. Nothing while
/// there is no file or a writer is at work, and nothing for an empty file, which holds no record and is removed all
/// the same.
std::optional<std::vector<std::string>> TakeHandOff();
