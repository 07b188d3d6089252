/*
 * Translates between INI text and a map of sections, with an encoding for each part so that
 * arbitrary bytes survive the way out and back. Parse splits the text into lines and hands each to
 * ParseLine, which either changes the current section or stores a value in it. Text does the
 * reverse through EncodeSection, EncodeName and EncodeValue. Each encoder has a decoder that must
 * change along with it. A line that cannot be read does not stop the parsing; only the number of
 * the first one is kept.
 */
#include "platform/IniFile.h"

#include "platform/Bytes.h"
#include "platform/TextLines.h"

#include <QByteArray>

#include <charconv>
#include <optional>

namespace {

constexpr std::string_view General = "General";
// Stands for a section really called General, as the plain word means the empty name. It cannot
// clash with another section, because EncodeName writes a percent sign as %25.
constexpr std::string_view SubkeyNamedGeneral = "%General";
constexpr std::string_view BinaryPrefix = "@ByteArray(";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Each character of the first is written as a backslash and its counterpart in the second.
constexpr std::string_view Escaped = "\\\"\a\b\f\n\r\t\v";
constexpr std::string_view EscapeLetters = "\\\"abfnrtv";

std::string EncodeName(const std::string& name)
{
    // Leaves only letters, digits and a few marks such as '-' and '_' as they are, so a name
    // cannot contain '=', ']' or a line end. "a b=c" becomes "a%20b%3Dc", whose blank Trim cannot
    // take away.
    return QByteArray::fromStdString(name).toPercentEncoding().toStdString();
}

std::string DecodeName(std::string_view text)
{
    if (text.find('%') == text.npos)
        return Trim(text);
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(Trim(text))).toStdString();
}

std::string EncodeSection(const std::string& name)
{
    if (name.empty())
        return std::string(General);
    return name == General ? std::string(SubkeyNamedGeneral) : EncodeName(name);
}

std::string DecodeSection(std::string_view text)
{
    // Both special spellings are compared before any percent decoding.
    if (text == General)
        return {};
    return text == SubkeyNamedGeneral ? std::string(General) : DecodeName(text);
}

std::string Escape(std::string_view value, bool binary)
{
    std::string text;
    bool afterHex = false; // A hex escape has no fixed length, so it would swallow a digit that follows.
    for (const char c : value) {
        const auto code = static_cast<unsigned char>(c);
        const std::size_t letter = Escaped.find(c);
        // The byte 1 followed by "5g" becomes "\x1\x35g": the 5 is written in hex too, since
        // "\x15" would be read as one byte.
        afterHex =
            letter == Escaped.npos && (code < ' ' || (binary && code > '~') || (afterHex && std::isxdigit(code)));
        if (afterHex)
            text += "\\x" + QByteArray::number(code, 16).toStdString();
        else if (letter != Escaped.npos)
            text += {'\\', EscapeLetters[letter]};
        else
            text += c;
    }
    return text;
}

/// Takes what follows a backslash off the front of the text.
std::optional<char> TakeEscape(std::string_view& text)
{
    if (text.starts_with('x')) {
        unsigned char code = 0;
        // Takes all hex digits that follow. No digit at all, or a number above 255 such as
        // "\x141", is an error.
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), code, 16);
        text.remove_prefix(end - text.data());
        return error == std::errc() ? std::optional<char>(code) : std::nullopt;
    }
    const std::size_t letter = text.empty() ? text.npos : EscapeLetters.find(text.front());
    if (letter == text.npos)
        return std::nullopt;
    text.remove_prefix(1);
    return Escaped[letter];
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string value;
    bool quoted = false;
    while (!text.empty()) {
        const char c = text.front();
        text.remove_prefix(1);
        // Quotes are dropped wherever they stand, but must come in pairs. An escaped one does not
        // get here, as TakeEscape has consumed it.
        if (c == '"')
            quoted = !quoted;
        else if (c != '\\')
            value += c;
        else if (const auto escaped = TakeEscape(text))
            value += *escaped;
        else
            return std::nullopt;
    }
    return quoted ? std::nullopt : std::optional(std::move(value));
}

std::string EncodeValue(const std::string& value)
{
    // Text that begins with '@' gets a second one, so that it is not taken for the binary form:
    // "@x" is written as "@@x".
    const std::string text = IsUtf8(value) ? (value.starts_with('@') ? "@" : "") + Escape(value, false)
                                           : std::string(BinaryPrefix) + Escape(value, true) + ')';
    // Trim would take blanks off the ends when the value is read back.
    const bool needsQuotes = text.starts_with(' ') || text.ends_with(' ') || text.find_first_of(";,=") != text.npos;
    return needsQuotes ? '"' + text + '"' : text;
}

std::optional<std::string> DecodeValue(std::string_view text)
{
    auto value = Unescape(Trim(text));
    // Only the last bracket is cut off, so the bytes may contain others. "@ByteArray(ab)" has 14
    // characters, and 14 - 11 - 1 leaves the 2 of "ab".
    if (value && value->starts_with(BinaryPrefix) && value->ends_with(')'))
        return value->substr(BinaryPrefix.size(), value->size() - BinaryPrefix.size() - 1);
    if (value && value->starts_with("@@"))
        return value->substr(1);
    return value;
}

/// False when the line makes no sense.
bool ParseLine(std::string_view line, std::string& section, TIniFile& file)
{
    if (line.empty() || line.starts_with(';') || line.starts_with('#'))
        return true;
    if (line.starts_with('[')) {
        // Without a ']' the rest of the line is the name. The section changes even though the line
        // counts as damaged, so the values below it do not land in the section before.
        section = DecodeSection(line.substr(1, line.find(']') - 1));
        return line.ends_with(']');
    }
    // The first '=' is the separator, as one inside a name is percent-encoded.
    const std::size_t equals = line.find('=');
    auto value = equals == line.npos ? std::nullopt : DecodeValue(line.substr(equals + 1));
    if (!value)
        return false;
    // A repeated name takes the later value, and a repeated section adds to the earlier one. A
    // header without values creates no section.
    file.Sections[section][DecodeName(line.substr(0, equals))] = std::move(*value);
    return true;
}

} // namespace

TIniFile TIniFile::Parse(std::string_view text)
{
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    TIniFile file;
    // Values above the first header go to the section with the empty name.
    std::string section;
    int number = 0;
    for (const std::string& line : SplitLines(text)) {
        ++number;
        const bool understood = line.find('\0') == line.npos && ParseLine(Trim(line), section, file);
        if (!understood && file.DamagedLine == 0)
            file.DamagedLine = number;
    }
    return file;
}

std::string TIniFile::Text() const
{
    std::string text;
    // The map is sorted, so the empty name, and with it [General], comes first.
    for (const auto& [section, values] : Sections) {
        text += (text.empty() ? "[" : "\n[") + EncodeSection(section) + "]\n";
        for (const auto& [name, value] : values)
            text += EncodeName(name) + '=' + EncodeValue(value) + '\n';
    }
    return text;
}
