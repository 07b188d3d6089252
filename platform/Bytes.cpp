/*
 * Converts between raw byte strings and displayable text, and offers small text helpers that work
 * on the bytes. DecodeUtf8 is the strict test that the others build on: where it refuses the
 * input, they treat each byte as one character instead of failing.
 */
#include "platform/Bytes.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

std::optional<QString> DecodeUtf8(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a
    // next call. ConvertInitialBom keeps a leading byte order mark in the text, so that converting
    // back yields the same bytes.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), std::ssize(bytes)));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

} // namespace

bool IsUtf8(std::string_view bytes)
{
    return IsAscii(bytes) || DecodeUtf8(bytes);
}

QString ToDisplay(std::string_view bytes)
{
    if (auto text = DecodeUtf8(bytes))
        return *text;
    return QString::fromLatin1(bytes.data(), std::ssize(bytes));
}

std::string ToBytes(const QString& text)
{
    return text.toStdString();
}

std::string EditedBytes(const QString& text, const std::string& original)
{
    // A Latin-1 name with the byte E9 is shown as "é", which ToBytes would turn into C3 A9.
    // Returning the original for unchanged text keeps the name matching the one it came from.
    return text == ToDisplay(original) ? original : ToBytes(text);
}

std::string Trim(std::string_view text)
{
    // The parameter is unsigned because bytes from 0x80 up would be negative in a signed char and
    // be trimmed as blanks.
    const auto isBlank = [](unsigned char c) { return c <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string LowerCase(std::string_view text)
{
    if (!IsAscii(text)) {
        if (const auto decoded = DecodeUtf8(text))
            return ToBytes(decoded->toLower());
    }
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    return lower;
}

std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    while (text.starts_with(' '))
        text.remove_prefix(1);
    // from_chars accepts a minus but no plus, so the plus is removed here. In "+-5" it stays,
    // which makes the parse fail.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // Refuses empty text, a value beyond 64 bits, and trailing characters as in "12a".
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::string LeftCharacters(std::string_view text, int count)
{
    if (!DecodeUtf8(text))
        return std::string(text.substr(0, count));
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // Continuation bytes have the form 10xxxxxx and are not counted. For "éa" and a count of
        // 1, C3 uses up the count, A9 passes, and the "a" stops the loop at 2 bytes.
        const bool startsCharacter = (text[end] & 0xC0) != 0x80;
        if (startsCharacter && count-- == 0)
            break;
    }
    return std::string(text.substr(0, end));
}

// The shortest period is the length less that of the longest border: a start that the bytes also end with.
bool RepeatsWithinHalf(std::string_view bytes)
{
    std::vector<std::size_t> border(bytes.size(), 0);
    for (std::size_t at = 1, length = 0; at < bytes.size(); ++at) {
        // Falls back to the next shorter border instead of starting over, which keeps the whole
        // scan linear.
        while (length > 0 && bytes[at] != bytes[length])
            length = border[length - 1];
        if (bytes[at] == bytes[length])
            ++length;
        border[at] = length;
    }
    // "abcabc" has a border of 3, so its period is 3 and 6 <= 6 holds; "abcab" has a border of 2
    // and a period of 3, and 6 <= 5 fails. The test for empty must come first, as back() needs an
    // element.
    return !bytes.empty() && 2 * (bytes.size() - border.back()) <= bytes.size();
}
