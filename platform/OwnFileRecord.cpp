#include "platform/OwnFileRecord.h"

#include "platform/FileCalls.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

// A line adds "+ DEVICE INODE BORN-SECONDS BORN-NANOSECONDS PATH" or clears "- PATH", the path with '%' and the
// control characters as "%XX". Anything else, a line torn by a crash among it, is passed over.

namespace {

std::optional<FileIdentity> Identity(int folder, const char* path, int flags)
{
    struct statx status = {};
    if (statx(folder, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 ||
        !S_ISREG(status.stx_mode))
        return std::nullopt;
    FileIdentity identity{.Device = makedev(status.stx_dev_major, status.stx_dev_minor), .Inode = status.stx_ino};
    if (status.stx_mask & STATX_BTIME) {
        identity.BornSeconds = status.stx_btime.tv_sec;
        identity.BornNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

std::string Escaped(std::string_view path)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || byte < 0x20 || byte == 0x7F)
            escaped.append({'%', digits[byte >> 4], digits[byte & 0xF]});
        else
            escaped += c;
    }
    return escaped;
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string path;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            path += text[at];
            continue;
        }
        unsigned byte = 0;
        const char* digits = text.data() + at + 1;
        if (at + 2 >= text.size() || std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
            return std::nullopt;
        path += static_cast<char>(byte);
        at += 2;
    }
    return path;
}

std::string AdditionLine(const std::string& path, const FileIdentity& file)
{
    return "+ " + std::to_string(file.Device) + ' ' + std::to_string(file.Inode) + ' ' +
           std::to_string(file.BornSeconds) + ' ' + std::to_string(file.BornNanoseconds) + ' ' + Escaped(path) + '\n';
}

/// Takes a number and the blank after it off the front of the text.
template <class Number>
bool TakeNumber(std::string_view& text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ')
        return false;
    text.remove_prefix(end + 1 - text.data());
    return true;
}

} // namespace

std::optional<FileIdentity> IdentityOf(const TDescriptor& file)
{
    return Identity(file.Get(), "", AT_EMPTY_PATH);
}

std::optional<FileIdentity> IdentityAt(const std::string& path)
{
    return Identity(AT_FDCWD, path.c_str(), 0);
}

OwnFileRecord::OwnFileRecord(std::string path) : Path(std::move(path))
{
    if (!Path.empty())
        Read();
}

OwnFileRecord::~OwnFileRecord()
{
    Compact();
}

void OwnFileRecord::Read()
{
    std::optional<std::string> text;
    try {
        text = ReadFileIfExists(Path, std::size_t(16) << 20);
    } catch (const std::runtime_error&) {
        // Taken for lost.
    }
    if (!text)
        return;
    // A last line without its end was torn.
    for (std::string_view rest = *text; rest.find('\n') != rest.npos;) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(line.size() + 1);
        const bool adds = line.starts_with("+ ");
        if (!adds && !line.starts_with("- "))
            continue;
        line.remove_prefix(2);
        FileIdentity file;
        if (adds && !(TakeNumber(line, file.Device) && TakeNumber(line, file.Inode) &&
                      TakeNumber(line, file.BornSeconds) && TakeNumber(line, file.BornNanoseconds)))
            continue;
        const std::optional<std::string> path = Unescaped(line);
        if (!path || path->empty())
            continue;
        if (adds)
            Entries[*path].push_back({.File = file, .Earlier = true});
        else
            Entries.erase(*path);
    }
    // What has left its path since, or was never put there, is nothing to remove.
    for (auto entry = Entries.begin(); entry != Entries.end();) {
        const std::optional<FileIdentity> there = IdentityAt(entry->first);
        std::erase_if(entry->second, [&](const Entry& recorded) { return recorded.File != there; });
        entry = entry->second.empty() ? Entries.erase(entry) : std::next(entry);
    }
    Compact();
}

void OwnFileRecord::Add(const std::string& path, const FileIdentity& file)
{
    std::vector<Entry>& there = Entries[path];
    // Whatever an earlier run left at the path has gone, since the path holds a file of this run's now.
    std::erase_if(there, [&](const Entry& entry) { return entry.Earlier || entry.File == file; });
    there.push_back({.File = file});
    Append(AdditionLine(path, file));
}

void OwnFileRecord::Clear(const std::string& path)
{
    if (Entries.erase(path) > 0 && !Path.empty())
        Unwritten += "- " + Escaped(path) + '\n';
}

bool OwnFileRecord::IsLeftover(const std::string& path, const FileIdentity& file) const
{
    const auto there = Entries.find(path);
    return there != Entries.end() &&
           std::ranges::any_of(there->second, [&](const Entry& entry) { return entry.Earlier && entry.File == file; });
}

std::vector<std::string> OwnFileRecord::LeftoverPaths(const std::string& prefix) const
{
    std::vector<std::string> paths;
    for (auto entry = Entries.lower_bound(prefix); entry != Entries.end() && entry->first.starts_with(prefix); ++entry)
        if (std::ranges::any_of(entry->second, &Entry::Earlier))
            paths.push_back(entry->first);
    return paths;
}

void OwnFileRecord::Append(const std::string& lines)
{
    if (Path.empty())
        return;
    if (!Log) {
        try {
            CreatePrivateFolders(Path.substr(0, Path.rfind('/') + 1));
        } catch (const std::runtime_error&) {
            return; // without a record, a kill leaves the files behind
        }
        Log = OpenFile(Path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    }
    const std::string text = std::exchange(Unwritten, {}) + lines;
    if (!Log || !WriteAll(Log, text))
        return;
    LinesSinceCompacted += std::ranges::count(text, '\n');
    // Most entries are cleared soon after they are added, so that the record holds few while its file grows.
    if (LinesSinceCompacted > 4096 && LinesSinceCompacted > 8 * Entries.size())
        Compact();
}

void OwnFileRecord::Compact()
{
    if (Path.empty())
        return;
    Log.Reset();
    Unwritten.clear();
    LinesSinceCompacted = 0;
    if (Entries.empty()) {
        unlink(Path.c_str());
        return;
    }
    std::string text;
    for (const auto& [path, files] : Entries)
        for (const Entry& entry : files)
            text += AdditionLine(path, entry.File);
    // A kill before the rename leaves the record as it was; one that cannot be written is lost.
    const std::string draft = Path + ".new";
    const TDescriptor file = OpenFile(draft, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (!file || !WriteAll(file, text) || rename(draft.c_str(), Path.c_str()) != 0) {
        unlink(draft.c_str());
        unlink(Path.c_str());
    }
}
