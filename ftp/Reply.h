#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Cuts the bytes of the control connection into lines.
class ReplySplitter
{
public:
    static constexpr std::size_t Capacity = 4095;

    /// How much Append() may be given. Still 0 after the last whole line was taken, it means a line that is too long.
    std::size_t Room() const { return Capacity - RcvBuf.size(); }
    void Append(std::string_view bytes) { RcvBuf += bytes.substr(0, Room()); }
    void Clear() { RcvBuf.clear(); }

    /// The next whole line, without the CRs and LFs at its end.
    std::optional<std::string> TakeLine(bool acceptLF);

private:
    std::string RcvBuf;
};

// Each of these three consumes what it reads from the front of `text`.
void SkipBlanks(std::string_view& text);
/// 0 without digits; a number beyond 64 bits stays at the limit.
std::int64_t ParseInteger(std::string_view& text);
/// Empty unless the text starts with a double quote. Two double quotes within the name stand for one.
std::string ParseQuotedName(std::string_view& text);

/// The code of a line that ends a reply; none for a text line or a continuation line. Never 0, which means success.
std::optional<int> FinalReplyCode(std::string_view line);

/// The port of "227 ... (h1,h2,h3,h4,p1,p2)".
std::optional<std::uint16_t> ParsePassivePort(std::string_view reply);
