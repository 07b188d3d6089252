/*
 * Stores a list of strings as a text file: three header lines, then one line per value. Line
 * breaks inside a value are escaped, so that line and value always match one to one.
 */
#include "core/ExportFile.h"

#include "core/Product.h"
#include "platform/TextLines.h"

#include <stdexcept>

namespace {

constexpr std::size_t HeaderLines = 3;
constexpr std::size_t RuleLength = 67;
constexpr std::size_t SizeLimit = 4 << 20;
constexpr char Escape = '\0';

// A line feed between "a" and "b" becomes the escape character and the letter n, all on one line.
std::string Escaped(const std::string& value)
{
    std::string line;
    for (const char c : value) {
        if (c == '\r' || c == '\n')
            line += {Escape, c == '\r' ? 'r' : 'n'};
        else
            line += c;
    }
    return line;
}

std::string Unescaped(const std::string& line)
{
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != Escape) {
            value += line[i];
            continue;
        }
        // For an escape at the very end, this reads the string's terminating null, which is
        // neither letter, so the file is rejected.
        const char letter = line[++i];
        if (letter != 'r' && letter != 'n')
            throw std::runtime_error("The file is not a text file.");
        value += letter == 'r' ? '\r' : '\n';
    }
    return value;
}

} // namespace

void WriteExportFile(const std::string& path, const std::string& kind, const std::vector<std::string>& values)
{
    std::vector<std::string> lines = {MsgTitle + kind, DoNotEditLine, std::string(RuleLength, '-')};
    for (const std::string& value : values)
        lines.push_back(Escaped(value));
    WriteLines(path, lines, FileAccess::Private);
}

std::vector<std::string> ReadExportFile(const std::string& path)
{
    const std::vector<std::string> lines = ReadLines(path, SizeLimit);
    std::vector<std::string> values;
    // The header is skipped unread, so its language does not matter. A file of three lines or
    // fewer gives an empty list.
    for (std::size_t i = HeaderLines; i < lines.size(); ++i)
        values.push_back(Unescaped(lines[i]));
    return values;
}
