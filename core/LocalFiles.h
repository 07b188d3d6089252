#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

/// A regular file, or a link to one.
bool LocalFileExists(const std::string& path);
bool LocalFolderExists(const std::string& path);

/// 0 when the file cannot be measured.
std::int64_t GetLocalFileSize(const std::string& path);

/// Whether the file begins with all that the other holds. False where either cannot be read, and once it is asked to
/// stop.
bool FileBeginsWith(const std::string& path, const std::string& start, std::stop_token stop = {});

/// Creates every missing folder of the path. True when the whole path exists afterwards.
bool ForceLocalDirectories(const std::string& path);

/// Exactly one slash between the two. Serves for paths on the server too.
std::string JoinPath(const std::string& folder, const std::string& name);

/// Up to and including the last slash.
std::string FolderPart(const std::string& path);

/// After the last slash.
std::string NamePart(const std::string& path);

/// The path from the root on, as the user meant it in the current folder. A slash at its end stays.
std::string AbsolutePath(const std::string& path);

bool HasLineBreak(const std::string& text);
