#include "core/SavedQueues.h"

#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "platform/TextLines.h"

#include <set>

namespace {

constexpr char FileName[] = "Queue.dat";
constexpr char StartMark[] = "*";
constexpr char EndMark[] = "/*";
constexpr int LongestName = 30;
constexpr int PaddedLength = 31;

std::string PadQueueName(const std::string& name)
{
    const auto length = ToDisplay(name).toUcs4().size();
    return length >= LongestName ? LeftCharacters(name, LongestName) : name + std::string(PaddedLength - length, ' ');
}

} // namespace

SavedQueues SavedQueues::Read()
{
    return SavedQueues(SplitLines(ReadFileIfExists(DataFolderPath() + FileName).value_or("")));
}

void SavedQueues::Write() const
{
    WriteLines(DataFolder() + FileName, Lines);
}

std::vector<std::string> SavedQueues::Names() const
{
    std::vector<std::string> names;
    std::optional<std::string> current;
    for (const std::string& line : Lines) {
        if (line.starts_with(StartMark)) {
            current = line.substr(1);
        } else if (current && line.starts_with(EndMark) && line.substr(2) == *current) {
            names.push_back(*current);
            current.reset();
        }
    }
    return names;
}

std::optional<std::vector<QueueEntry>> SavedQueues::Entries(const std::string& storedName) const
{
    const auto start = std::ranges::find(Lines, StartMark + storedName);
    if (start == Lines.end())
        return std::nullopt;
    const std::string endLine = EndMark + storedName;
    const auto end = std::find_if(start + 1, Lines.end(), [&](const std::string& line) {
        return line == endLine || line.starts_with(StartMark);
    });

    std::vector<QueueEntry> entries;
    for (auto line = start + 1; end - line >= 2; line += 2)
        entries.push_back(QueueEntry::ForPath(line[0], line[1]));
    return entries;
}

std::string SavedQueues::Add(const std::string& name, const std::vector<QueueEntry>& entries)
{
    std::string storedName = PadQueueName(UniqueName(name));
    Lines.push_back(StartMark + storedName);
    for (const QueueEntry& entry : entries) {
        Lines.push_back(entry.FullPath());
        Lines.push_back(entry.RelativeFolder);
    }
    Lines.push_back(EndMark + storedName);
    return storedName;
}

void SavedQueues::Remove(const std::string& storedName)
{
    std::erase(Lines, StartMark + storedName);
    std::erase(Lines, EndMark + storedName);
}

std::string SavedQueues::UniqueName(const std::string& name) const
{
    std::set<std::string> taken;
    for (const std::string& line : Lines) {
        if (line.starts_with(StartMark))
            taken.insert(Trim(line.substr(1)));
    }
    for (int counter = 0;; ++counter) {
        const std::string suffix = counter == 0 ? "" : std::to_string(counter);
        std::string candidate = LeftCharacters(name, LongestName - static_cast<int>(suffix.size())) + suffix;
        if (!taken.contains(Trim(candidate)))
            return candidate;
    }
}
