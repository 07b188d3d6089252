/*
 * Splits arbitrary input into reply lines twice, in pieces as large as fit and in pieces of 1 to 7
 * bytes, and requires the same lines both times for either value of acceptLF. Each line then goes
 * through the parsers, whose results must stay in range.
 */
#include "ftp/Reply.h"
#include "tests/fuzz/Fuzz.h"

#include <vector>

namespace {

/// As the control connection reads them, when the bytes arrive in pieces of the given size.
std::vector<std::string> LinesOf(std::string_view bytes, std::size_t pieceSize, bool acceptLF)
{
    std::vector<std::string> lines;
    ReplySplitter splitter;
    // A piece size of 0 comes only with empty input, which skips this loop; otherwise it would
    // never end.
    while (!bytes.empty() && splitter.Room() > 0) {
        const std::string_view piece = bytes.substr(0, std::min(pieceSize, splitter.Room()));
        bytes.remove_prefix(piece.size());
        splitter.Append(piece);
        while (auto line = splitter.TakeLine(acceptLF))
            lines.push_back(std::move(*line));
    }
    return lines;
}

std::string Quoted(const std::string& name)
{
    std::string text;
    // A quote inside the name is doubled: a"b becomes "a""b".
    for (const char c : name)
        text.append(c == '"' ? 2 : 1, c);
    return '"' + text + '"';
}

void ReadLine(std::string_view line)
{
    REQUIRE(FinalReplyCode(line).value_or(1) > 0);
    REQUIRE(ParsePassivePort(line) != 0);
    ParseInteger(line);
    std::string_view afterCode = line;
    ParseInteger(afterCode);

    const std::string name = ParseQuotedName(line);
    const std::string quoted = Quoted(name);
    // The parser consumes the view as it reads, so nothing may remain after the closing quote.
    std::string_view again = quoted;
    REQUIRE(ParseQuotedName(again) == name && again.empty());
}

} // namespace

void Fuzz(const std::string& input)
{
    for (const bool acceptLF : {false, true}) {
        const auto lines = LinesOf(input, input.size(), acceptLF);
        REQUIRE(LinesOf(input, 1 + input.size() % 7, acceptLF) == lines);
        for (const std::string& line : lines)
            ReadLine(line);
    }
}
