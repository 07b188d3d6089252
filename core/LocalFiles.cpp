/*
 * Looks up local files, compares their contents and takes paths apart. The lookups pass an error
 * code to std::filesystem, so a failure gives false, 0 or the path as it came, not an exception.
 * Joining and splitting work on the text alone, while AbsolutePath may ask the disk where links
 * lead.
 */
#include "core/LocalFiles.h"

#include "platform/FileStream.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

bool LocalFileExists(const std::string& path)
{
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool LocalFolderExists(const std::string& path)
{
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

std::int64_t GetLocalFileSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

bool ForceLocalDirectories(const std::string& path)
{
    std::error_code ignored;
    // The result is also false for folders that were there already, so the lookup below decides.
    fs::create_directories(path, ignored);
    return LocalFolderExists(path);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

std::string FolderPart(const std::string& path)
{
    // Without a slash, npos + 1 wraps to 0: "a.txt" has an empty folder part, and NamePart keeps
    // all of it.
    return path.substr(0, path.rfind('/') + 1);
}

std::string NamePart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return path;
    // Behind a link, ".." is not what it looks like.
    if (std::count(absolute.begin(), absolute.end(), "..") > 0) {
        // Only the parent is resolved, so a link at the path's end stays one. Normalising alone
        // would make "/a/link/../f" into "/a/f", wherever the link leads.
        const fs::path folder = fs::canonical(absolute.parent_path(), error);
        return error ? absolute : (folder / absolute.filename()).lexically_normal();
    }
    return absolute.lexically_normal();
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != text.npos;
}

bool FileBeginsWith(const std::string& path, const std::string& start, std::stop_token stop)
{
    constexpr std::int64_t piece = 1 << 20;
    try {
        const std::int64_t size = LocalFileSize(start);
        for (std::int64_t at = 0; at < size; at += piece) {
            if (stop.stop_requested())
                return false;
            // The last piece may be shorter: 2.5 MiB are compared as 1048576, 1048576 and 524288
            // bytes.
            const auto count = static_cast<std::size_t>(std::min(piece, size - at));
            const std::string bytes = LocalFileBytes(start, at, count);
            if (bytes.size() != count || bytes != LocalFileBytes(path, at, count))
                return false;
        }
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
