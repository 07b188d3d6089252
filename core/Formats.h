#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// "512 Bytes", "1.5 KB" or "286.1 MB".
std::string FormatSize(std::int64_t bytes);

/// "1.5 KB/s"; a negative rate shows as none.
std::string FormatSpeed(std::int64_t bytesPerSecond);

/// From the last dot on; the whole name when it has none.
std::string ExtractExtension(std::string_view name);

bool StartsWithDigit(std::string_view text);

/// The text as a whole number, when it is one and fits.
std::optional<int> ParseInt(std::string_view text);

/// The sum, or the largest number where it would overflow: a server can list any size it likes.
std::int64_t AddSizes(std::int64_t a, std::int64_t b);
