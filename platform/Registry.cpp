/*
 * Maps a backslash-separated key path to one section of an INI file and moves whole sections
 * between that file and maps of strings. Reads take no folder lock and turn a std::runtime_error
 * into an empty result. WriteAll and Replace both end in Store, which locks the folder, loads the
 * file again, works out the new section and has the file written. An object holds just a file name
 * and a section, so objects for the same key meet only in the file.
 */
#include "platform/Registry.h"

#include "platform/Descriptor.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>

// QSettings is not used because it misses a change made within one time stamp and rewrites a file it cannot parse.

namespace {

constexpr std::size_t SizeLimit = std::size_t(64) << 20;

std::string TakeKeyName(std::string_view& path)
{
    // Without a backslash, find gives npos and the whole rest is the name. The min below then
    // keeps remove_prefix from going past the end.
    std::string name(path.substr(0, path.find('\\')));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    return name;
}

TIniFile Load(const std::string& path)
{
    // A missing file parses as empty text, so the first write starts from no sections.
    return TIniFile::Parse(ReadFileIfExists(path, SizeLimit).value_or(""));
}

std::string Describe(const TRegistry::Values& values)
{
    if (values.empty())
        return "the settings";
    const std::string first = "the setting \"" + values.begin()->first + '"';
    // Three values, the first named Font, give: the setting "Font" and 2 more.
    return values.size() == 1 ? first : first + " and " + std::to_string(values.size() - 1) + " more";
}

} // namespace

TRegistry::TRegistry(std::string_view keyPath)
{
    constexpr std::string_view Root = "Software\\";
    if (keyPath.starts_with(Root))
        keyPath.remove_prefix(Root.size());
    FileName = TakeKeyName(keyPath);
    // Software\Maker\Program\View gives Maker/Program.conf and the section View. Deeper levels
    // stay in Section with their backslashes.
    if (!keyPath.empty())
        FileName += '/' + TakeKeyName(keyPath);
    FileName += ".conf";
    Section = keyPath;
}

std::string TRegistry::Read(const std::string& name) const
{
    return ReadAll()[name];
}

TRegistry::Values TRegistry::ReadAll() const
{
    try {
        return std::move(Load(FilePath()).Sections[Section]);
    } catch (const std::runtime_error&) {
        return {};
    }
}

void TRegistry::Write(const std::string& name, const std::string& value) const
{
    WriteAll({{name, value}});
}

void TRegistry::WriteAll(const Values& values) const
{
    Store(values, OtherValues::Keep);
}

void TRegistry::Replace(const Values& values) const
{
    Store(values, OtherValues::Drop);
}

std::string TRegistry::FilePath() const
{
    return ConfigHome() + FileName;
}

void TRegistry::Store(const Values& values, OtherValues others) const
try {
    const std::string path = FilePath();
    const std::string folder = std::filesystem::path(path).parent_path();
    CreatePrivateFolders(folder);

    // The folder carries the lock because the file is replaced. Where locks are not supported, the last writer wins.
    const TDescriptor lock(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TEMP_FAILURE_RETRY(flock(lock.Get(), LOCK_EX));

    // Loaded only under the lock, so that what another writer has just stored is merged and not
    // lost.
    TIniFile file = Load(path);
    if (file.DamagedLine != 0)
        throw std::runtime_error("Line " + std::to_string(file.DamagedLine) + " of \"" + path + "\" is damaged");
    Values& stored = file.Sections[Section];
    Values wanted = values;
    // insert skips names that are already in wanted, so a new value wins over the stored one.
    if (others == OtherValues::Keep)
        wanted.insert(stored.begin(), stored.end());
    if (wanted == stored)
        return; // Spares the wait for the disk.
    stored = std::move(wanted);
    WriteFile(path, file.Text(), FileAccess::Private);
} catch (const std::runtime_error& error) {
    throw std::runtime_error("Cannot store " + Describe(values) + ". " + error.what());
}
