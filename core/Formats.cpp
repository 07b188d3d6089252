/*
 * Turns byte counts into text, and text into numbers, with integer arithmetic throughout. Values
 * out of range are refused or capped rather than wrapped.
 */
#include "core/Formats.h"

#include "components/KReg.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t Kilobyte = 1024;
constexpr std::int64_t Megabyte = 1024 * Kilobyte;

/// With one decimal, truncated.
std::string InUnits(std::int64_t amount, std::int64_t unit)
{
    // 1536 bytes in kilobytes: 1536 / 1024 is 1, the remainder 512 * 10 / 1024 is 5, giving "1.5".
    return std::to_string(amount / unit) + '.' + std::to_string(amount % unit * 10 / unit);
}

} // namespace

std::string FormatSize(std::int64_t bytes)
{
    // The limit belongs to the smaller unit: 1024 gives "1024 Bytes", 1025 gives "1.0 KB".
    if (bytes <= Kilobyte)
        return std::to_string(bytes) + " Bytes";
    return bytes <= Megabyte ? InUnits(bytes, Kilobyte) + " KB" : InUnits(bytes, Megabyte) + " MB";
}

std::string FormatSpeed(std::int64_t bytesPerSecond)
{
    return InUnits(std::max<std::int64_t>(bytesPerSecond, 0), Kilobyte) + " KB/s";
}

std::string ExtractExtension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return std::string(dot == name.npos ? name : name.substr(dot));
}

bool StartsWithDigit(std::string_view text)
{
    return TKReg::IsInt(std::string(text));
}

std::optional<int> ParseInt(std::string_view text)
{
    const auto number = ParseNumber(text);
    // A bare cast could turn 4294967297 into 1.
    if (!number || !std::in_range<int>(*number))
        return std::nullopt;
    return static_cast<int>(*number);
}

std::int64_t AddSizes(std::int64_t a, std::int64_t b)
{
    // Capping b first avoids the overflow. With a at 10 below the maximum and b = 25, b becomes
    // 10. Needs a >= 0, or the subtraction itself could overflow.
    return a + std::min(b, std::numeric_limits<std::int64_t>::max() - a);
}
