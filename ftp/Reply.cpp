/*
 * Cuts the control connection's bytes into lines and reads reply codes, numbers, quoted names and
 * the passive port from them. The parsers shorten a string_view from the front, so each helper
 * goes on where the one before it stopped.
 */
#include "ftp/Reply.h"

#include "ftp/FtpTypes.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

bool StartsWithDigit(std::string_view text)
{
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

bool Take(std::string_view& text, char wanted)
{
    const bool found = text.starts_with(wanted);
    if (found)
        text.remove_prefix(1);
    return found;
}

// Without the delimiter, `text` stays as it was, which ParseQuotedName() relies on to take the
// rest.
std::optional<std::string_view> TakeThrough(std::string_view& text, char delimiter)
{
    const std::size_t end = text.find(delimiter);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::exchange(text, text.substr(end + 1)).substr(0, end);
}

std::optional<int> TakeByteThrough(std::string_view& text, char delimiter)
{
    const auto number = ParseNumber(Trim(TakeThrough(text, delimiter).value_or("")));
    return number && std::in_range<std::uint8_t>(*number) ? std::optional<int>(*number) : std::nullopt;
}

} // namespace

std::optional<std::string> ReplySplitter::TakeLine(bool acceptLF)
{
    const std::string_view lineEnd = acceptLF ? "\n" : "\r\n";
    const std::size_t end = RcvBuf.find(lineEnd);
    // An unfinished line stays in RcvBuf until more bytes complete it.
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = RcvBuf.substr(0, end);
    RcvBuf.erase(0, end + lineEnd.size());
    // For a line of nothing but CRs and LFs the search gives npos, and npos + 1 wraps to 0, which
    // erases it all.
    line.erase(line.find_last_not_of("\r\n") + 1);
    return line;
}

void SkipBlanks(std::string_view& text)
{
    text.remove_prefix(std::min(text.find_first_not_of("\t\n\r "), text.size()));
}

std::int64_t ParseInteger(std::string_view& text)
{
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    SkipBlanks(text);
    const bool negative = !Take(text, '+') && Take(text, '-');
    std::int64_t value = 0;
    for (; StartsWithDigit(text); text.remove_prefix(1)) {
        const int digit = text.front() - '0';
        // Tests before multiplying, so nothing overflows. Digits past the limit are still
        // consumed, and the negated limit fits as well.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string ParseQuotedName(std::string_view& text)
{
    std::string name;
    SkipBlanks(text);
    if (!Take(text, '"'))
        return name;
    // After the opening quote, a""b" gives a, then the doubled quote, then b, and ends at the
    // single quote.
    while (const auto piece = TakeThrough(text, '"')) {
        name += *piece;
        if (!Take(text, '"'))
            return name;
        name += '"';
    }
    // No closing quote: whatever is left belongs to the name.
    return name.append(std::exchange(text, {}));
}

std::optional<int> FinalReplyCode(std::string_view line)
{
    if (!StartsWithDigit(line))
        return std::nullopt;
    const std::int64_t code = ParseInteger(line);
    if (line.starts_with('-'))
        return std::nullopt;
    return code > 0 && std::in_range<int>(code) ? static_cast<int>(code) : FtpLocalError;
}

std::optional<std::uint16_t> ParsePassivePort(std::string_view reply)
{
    // Skips the bracket and the four address numbers without checking them.
    for (const char delimiter : {'(', ',', ',', ',', ','}) {
        if (!TakeThrough(reply, delimiter))
            return std::nullopt;
    }
    const auto high = TakeByteThrough(reply, ',');
    const auto low = TakeByteThrough(reply, ')');
    if (!high || !low || *high + *low == 0)
        return std::nullopt;
    // With 19 and 137 this is 19 * 256 + 137 = 5001; two bytes reach 65535 at the most, which fits
    // the result.
    return *high * 256 + *low;
}
