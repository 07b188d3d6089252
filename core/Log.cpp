/*
 * Collects the log's lines, sorts them into classes by their first character and exports them as
 * plain or rich text. AddLog is the way in: it hides the password, turns login replies into
 * signals and hands the line to Write, which drops an immediate repeat and stores the rest. The
 * exports read the stored lines, so they hold what the log shows.
 */
#include "core/Log.h"

#include "platform/Bytes.h"
#include "platform/TextLines.h"

#include <vector>

namespace {

// In the order of the enum: the colour table is written in this order, and RichTextParagraph picks
// a colour by the class's value plus one.
constexpr LogClass AllClasses[] = {LogClass::ProgramMessage, LogClass::Command, LogClass::Reply, LogClass::Note};

// The line must not be empty, as front() needs a character. Write sees to that by adding a full
// stop.
LogLine Classify(const std::string& line)
{
    switch (line.front()) {
    case '$':
        return {LogClass::ProgramMessage, line.substr(1)};
    case '>':
        return {LogClass::Command, line.substr(1)};
    case '<':
        return {LogClass::Reply, line.substr(1)};
    case '!':
        return {LogClass::Note, line.substr(1)};
    default:
        return {LogClass::Note, line};
    }
}

std::string RichTextColourTable()
{
    // The semicolon straight after the keyword leaves entry 0 to the reader's default colour, so
    // ProgramMessage, with the value 0, is \cf1.
    std::string table = "{\\colortbl;";
    for (const LogClass lineClass : AllClasses) {
        const auto colour = ColourOf(lineClass);
        table += "\\red" + std::to_string(colour >> 16) + "\\green" + std::to_string(colour >> 8 & 0xFF) + "\\blue" +
                 std::to_string(colour & 0xFF) + ';';
    }
    return table + '}';
}

std::string RichTextParagraph(const LogLine& line)
{
    std::string paragraph = "\\cf" + std::to_string(static_cast<int>(line.Class) + 1);
    // Bold would carry over into the next paragraph, so the other classes switch it off.
    paragraph += line.Class == LogClass::ProgramMessage ? "\\b " : "\\b0 ";
    for (const QChar character : ToDisplay(line.Text)) {
        const char16_t code = character.unicode();
        if (code == '\\' || code == '{' || code == '}')
            paragraph += '\\';
        if (code >= ' ' && code <= '~')
            paragraph += static_cast<char>(code);
        else
            paragraph += "\\u" + std::to_string(static_cast<std::int16_t>(code)) + '?';
    }
    return paragraph + "\\par";
}

/// Whether the line ends a 530 reply. The lines before the last (the code and a hyphen, or text without a code) give
/// the server's reason, and the connection must last until they have all arrived.
bool EndsRefusal(const std::string& trimmed)
{
    return trimmed.starts_with("530") && (trimmed.size() == 3 || trimmed[3] != '-');
}

} // namespace

std::uint32_t ColourOf(LogClass lineClass)
{
    switch (lineClass) {
    case LogClass::ProgramMessage:
        return 0x800000;
    case LogClass::Command:
        return 0x008000;
    case LogClass::Reply:
        return 0x000000;
    case LogClass::Note:
        break;
    }
    return 0x0000FF;
}

void Log::AddLog(std::string line)
{
    const std::string trimmed = Trim(line);
    if (trimmed.empty())
        return;

    if (trimmed.starts_with("> PASS")) {
        line = "> PASS **********";
    } else if (trimmed.starts_with("230")) {
        // A slot connected directly runs before the 230 line is stored, so what it logs stands
        // above that line.
        emit LoginAccepted();
    } else if (EndsRefusal(trimmed)) {
        // The server's own words come first: they may give another reason, such as too many users. The guess
        // follows them before the connection ends, so that nothing the disconnect logs comes between.
        Write(std::move(line));
        Write("$ incorrect USERNAME or PASSWORD. please verify settigs in the connections-dialog.");
        emit LoginRefused();
        return;
    }
    Write(std::move(line));
}

void Log::Write(std::string line)
{
    // Comes before the comparison, so that "Done" after "Done." counts as a repeat.
    if (!line.ends_with('.'))
        line += '.';
    if (line == LastLogLine)
        return;

    LastLogLine = std::move(line);
    Lines_.push_back(Classify(LastLogLine));
    LastShown_ = Lines_.back().Text;
}

void Log::Clear()
{
    // LastLogLine stays, so a repeat of the last line is dropped even straight after clearing.
    Lines_.clear();
    emit Cleared();
}

void Log::SaveAsText(const std::string& path) const
{
    std::vector<std::string> lines;
    for (const LogLine& line : Lines_)
        lines.push_back(line.Text);
    WriteLines(path, lines);
}

void Log::SaveAsRichText(const std::string& path) const
{
    std::vector<std::string> lines = {"{\\rtf1\\ansi\\uc1\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}",
                                      RichTextColourTable()};
    for (const LogLine& line : Lines_)
        lines.push_back(RichTextParagraph(line));
    lines.emplace_back("}");
    WriteLines(path, lines);
}
