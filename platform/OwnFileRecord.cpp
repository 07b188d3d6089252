#include "platform/OwnFileRecord.h"

#include "platform/FileCalls.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <string_view>

// A line adds a file under a path, "+ DEVICE INODE BORN-SECONDS BORN-NANOSECONDS PATH", or clears it, the same with
// "-", the path with '%' and the control characters as "%XX". A copy from a part over a target begins with
// "> PART-IDENTITY TARGET-IDENTITY PART<tab>TARGET", each identity as the four numbers above, and ends with the same
// line with "<". Before each piece that it writes, "= PART-IDENTITY SIZE CHANGED-SECONDS CHANGED-NANOSECONDS PART"
// notes what it has left the target as. Anything else, a line torn by a crash among it or one that names no path
// that a file can have, is passed over, as readers that know only the first two kinds pass over the others.

namespace {

std::optional<FileIdentity> Identity(int folder, const char* path, int flags)
{
    struct statx status = {};
    if (statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 || !S_ISREG(status.stx_mode))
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

/// Nothing where the text names no path that a file can have.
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
    if (path.empty() || path.find('\0') != path.npos)
        return std::nullopt;
    return path;
}

std::string Numbers(const FileIdentity& file)
{
    return std::to_string(file.Device) + ' ' + std::to_string(file.Inode) + ' ' + std::to_string(file.BornSeconds) +
           ' ' + std::to_string(file.BornNanoseconds) + ' ';
}

std::string Line(char change, const std::string& path, const FileIdentity& file)
{
    return change + (' ' + Numbers(file) + Escaped(path) + '\n');
}

std::string Line(char change, const std::string& part, const OwnFileRecord::Copy& copy)
{
    return change +
           (' ' + Numbers(copy.Part) + Numbers(copy.TargetFile) + Escaped(part) + '\t' + Escaped(copy.Target) + '\n');
}

std::string StateLine(const std::string& part, const FileIdentity& file, const FileState& target)
{
    return "= " + Numbers(file) + std::to_string(target.Size) + ' ' + std::to_string(target.ChangedSeconds) + ' ' +
           std::to_string(target.ChangedNanoseconds) + ' ' + Escaped(part) + '\n';
}

/// The lines that say where a copy is.
std::string Lines(const std::string& part, const OwnFileRecord::Copy& copy)
{
    return Line('>', part, copy) + (copy.Left ? StateLine(part, copy.Part, *copy.Left) : std::string());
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

bool TakeIdentity(std::string_view& text, FileIdentity& file)
{
    return TakeNumber(text, file.Device) && TakeNumber(text, file.Inode) && TakeNumber(text, file.BornSeconds) &&
           TakeNumber(text, file.BornNanoseconds);
}

} // namespace

std::optional<FileIdentity> IdentityOf(const TDescriptor& file)
{
    return Identity(file.Get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
}

std::optional<FileIdentity> IdentityAt(const std::string& path)
{
    return Identity(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

std::optional<FileIdentity> IdentityThrough(const std::string& path)
{
    return Identity(AT_FDCWD, path.c_str(), 0);
}

std::optional<FileState> StateOf(const TDescriptor& file)
{
    struct stat status = {};
    if (fstat(file.Get(), &status) != 0)
        return std::nullopt;
    return FileState{.Size = status.st_size,
                     .ChangedSeconds = status.st_ctim.tv_sec,
                     .ChangedNanoseconds = static_cast<std::uint32_t>(status.st_ctim.tv_nsec)};
}

bool FolderIsThere(const std::string& path, std::uint64_t device)
{
    struct stat status = {};
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return stat(folder.empty() ? "." : folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_dev == device;
}

RecordFault::RecordFault(int error, const std::string& record)
    : std::system_error(error, std::generic_category(), "cannot write " + record)
{}

OwnFileRecord::OwnFileRecord(std::string path) : Path(std::move(path))
{
    if (Path.empty())
        return;
    TakeLock();
    Read();
}

void OwnFileRecord::TakeLock()
{
    // The lock is the folder's, so that it costs no file of its own, which could never be removed safely.
    const std::string folder = Path.substr(0, Path.rfind('/') + 1);
    try {
        CreatePrivateFolders(folder);
    } catch (const std::exception&) {
    }
    Lock = OpenFile(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    // A lock that fails for another reason than another holder, as on some network homes, tells nothing: another
    // instance may be using the file all the same.
    Sole = Lock && flock(Lock.Get(), LOCK_EX | LOCK_NB) == 0;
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
        // What it holds cannot be known, so it is kept as it is.
        Whole = false;
    }
    if (!text)
        return;
    // A last line without its end was torn. Lines added after it begin on a line of their own, not as its end.
    Torn = !text->empty() && !text->ends_with('\n');
    for (std::string_view rest = *text; rest.find('\n') != rest.npos;) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(line.size() + 1);
        if (line.starts_with("> ") || line.starts_with("< ")) {
            ReadCopy(line);
            continue;
        }
        if (line.starts_with("= ")) {
            ReadState(line);
            continue;
        }
        const bool adds = line.starts_with("+ ");
        if (!adds && !line.starts_with("- "))
            continue;
        line.remove_prefix(2);
        FileIdentity file;
        if (!TakeIdentity(line, file))
            continue;
        if (const std::optional<std::string> path = Unescaped(line)) {
            std::vector<FileIdentity>& there = Recorded[*path];
            std::erase(there, file);
            if (adds)
                there.push_back(file);
        }
    }
    // What has left its path since, or was never put there, is nothing to remove.
    for (auto entry = Recorded.begin(); entry != Recorded.end();) {
        const std::optional<FileIdentity> there = IdentityAt(entry->first);
        std::erase_if(entry->second, [&](const FileIdentity& file) { return file != there; });
        entry = entry->second.empty() ? Recorded.erase(entry) : std::next(entry);
    }
    // A copy whose part has gone has nothing left to finish it from. One whose folder is away waits for its return.
    std::erase_if(Copying, [](const auto& entry) {
        return FolderIsThere(entry.first, entry.second.Part.Device) && IdentityAt(entry.first) != entry.second.Part;
    });
    Compact();
}

void OwnFileRecord::ReadCopy(std::string_view line)
{
    const bool begins = line.front() == '>';
    line.remove_prefix(2);
    Copy copy;
    if (!TakeIdentity(line, copy.Part) || !TakeIdentity(line, copy.TargetFile) || line.find('\t') == line.npos)
        return;
    const std::optional<std::string> part = Unescaped(line.substr(0, line.find('\t')));
    const std::optional<std::string> target = Unescaped(line.substr(line.find('\t') + 1));
    if (!part || !target)
        return;
    copy.Target = *target;
    if (begins)
        Copying[*part] = copy;
    else if (const auto there = Copying.find(*part); there != Copying.end() && there->second.Part == copy.Part)
        Copying.erase(there);
}

void OwnFileRecord::ReadState(std::string_view line)
{
    line.remove_prefix(2);
    FileIdentity file;
    FileState target;
    if (!TakeIdentity(line, file) || !TakeNumber(line, target.Size) || !TakeNumber(line, target.ChangedSeconds) ||
        !TakeNumber(line, target.ChangedNanoseconds))
        return;
    if (const std::optional<std::string> part = Unescaped(line))
        if (const auto there = Copying.find(*part); there != Copying.end() && there->second.Part == file)
            there->second.Left = target;
}

void OwnFileRecord::Add(const std::string& path, const std::vector<FileIdentity>& files)
{
    if (files.empty())
        return;
    std::vector<FileIdentity>& there = Recorded[path];
    std::string lines;
    for (const FileIdentity& file : files) {
        if (std::ranges::find(there, file) == there.end())
            there.push_back(file);
        lines += Line('+', path, file);
    }
    Append(lines);
}

void OwnFileRecord::BeginCopy(const std::string& part, const Copy& copy)
{
    const auto files = Recorded.find(part);
    const std::vector<FileIdentity> ownFiles = files == Recorded.end() ? std::vector<FileIdentity>() : files->second;
    const auto there = Copying.find(part);
    const std::optional<Copy> earlier = there == Copying.end() ? std::nullopt : std::optional(there->second);
    const std::string unwritten = Unwritten;
    KeepOnly(part, std::nullopt);
    Copying[part] = copy;
    if (Append(Lines(part, copy)))
        return;
    // Unrecorded, the copy must not begin: a kill would leave the part to be taken for a leftover.
    const int error = errno != 0 ? errno : EIO;
    Unwritten = unwritten;
    if (!ownFiles.empty())
        Recorded[part] = ownFiles;
    if (earlier)
        Copying[part] = *earlier;
    else
        Copying.erase(part);
    throw RecordFault(error, Path);
}

bool OwnFileRecord::Wrote(const std::string& part, const FileState& target)
{
    const auto there = Copying.find(part);
    if (there == Copying.end())
        return false;
    there->second.Left = target;
    return Append(StateLine(part, there->second.Part, target));
}

void OwnFileRecord::EndCopy(const std::string& part)
{
    const auto there = Copying.find(part);
    if (there == Copying.end())
        return;
    const Copy copy = there->second;
    Copying.erase(there);
    if (std::vector<FileIdentity>& files = Recorded[part]; std::ranges::find(files, copy.Part) == files.end())
        files.push_back(copy.Part);
    Append(Line('<', part, copy) + Line('+', part, copy.Part));
}

void OwnFileRecord::DropCopy(const std::string& part)
{
    const auto there = Copying.find(part);
    if (there == Copying.end())
        return;
    const Copy copy = there->second;
    Copying.erase(there);
    Append(Line('<', part, copy));
}

void OwnFileRecord::KeepOnly(const std::string& path, const std::optional<FileIdentity>& only)
{
    const auto there = Recorded.find(path);
    if (there == Recorded.end())
        return;
    std::erase_if(there->second, [&](const FileIdentity& file) {
        if (file == only)
            return false;
        if (!Path.empty())
            Unwritten += Line('-', path, file);
        return true;
    });
    if (there->second.empty())
        Recorded.erase(there);
}

void OwnFileRecord::Clear(const std::string& path, const FileIdentity& file)
{
    const auto there = Recorded.find(path);
    if (there == Recorded.end() || std::erase(there->second, file) == 0)
        return;
    if (!Path.empty())
        Unwritten += Line('-', path, file);
    if (there->second.empty())
        Recorded.erase(there);
}

bool OwnFileRecord::Append(const std::string& lines)
{
    if (Path.empty())
        return true;
    if (!Write(lines))
        return false;
    // Most entries are cleared soon after they are added, so that the record holds few while its file grows.
    if (LinesSinceCompacted > 4096 && LinesSinceCompacted > 8 * (Recorded.size() + Copying.size()))
        Compact();
    return true;
}

bool OwnFileRecord::Write(const std::string& lines)
{
    errno = 0;
    if (!Log) {
        try {
            CreatePrivateFolders(Path.substr(0, Path.rfind('/') + 1));
            Log = OpenFile(Path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        } catch (const std::exception&) {
        }
    }
    // Without the file, a kill leaves the files behind. What could not be written is tried again with the next lines.
    // A write that failed halfway may have left a torn line, which an empty line closes.
    const std::string text = (Torn ? "\n" : "") + Unwritten + lines;
    if (!Log || !WriteAll(Log, text)) {
        Torn = Log.IsOpen();
        return false;
    }
    Torn = false;
    Unwritten.clear();
    LinesSinceCompacted += std::ranges::count(text, '\n');
    return true;
}

void OwnFileRecord::Compact()
{
    if (Path.empty())
        return;
    LinesSinceCompacted = 0;
    // Another instance's lines, or those that could not be read, are kept.
    if (!Sole || !Whole) {
        if (!Unwritten.empty())
            Write({});
        return;
    }
    if (Recorded.empty() && Copying.empty()) {
        Log.Reset();
        Unwritten.clear();
        Torn = false;
        unlink(Path.c_str());
        return;
    }
    std::string text;
    for (const auto& [path, files] : Recorded)
        for (const FileIdentity& file : files)
            text += Line('+', path, file);
    for (const auto& [part, copy] : Copying)
        text += Lines(part, copy);
    // A kill leaves the record as it was, or as it is now. One that cannot be rewritten stays as it was, and takes
    // what has changed since as further lines: dropping it would lose the copies that are still to be finished.
    try {
        WriteFile(Path, text, FileAccess::Private);
    } catch (const std::runtime_error&) {
        Write({});
        return;
    }
    Log.Reset();
    Unwritten.clear();
    Torn = false;
}
