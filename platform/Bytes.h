#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Names, paths and passwords are byte strings. They become a QString only to be shown or edited.

bool IsUtf8(std::string_view bytes);

/// The bytes as UTF-8, or as Latin-1 when they are not valid UTF-8.
QString ToDisplay(std::string_view bytes);

/// The text as UTF-8.
std::string ToBytes(const QString& text);

/// The content of an edit field that was filled from `original`: the very same bytes unless the user changed it.
std::string EditedBytes(const QString& text, const std::string& original);

/// Without blanks and control characters at either end.
std::string Trim(std::string_view text);

/// Letters in lower case. Bytes that are not valid UTF-8 keep their encoding: only their ASCII letters change.
std::string LowerCase(std::string_view text);

/// A whole decimal number with optional leading blanks and sign, and nothing after it.
std::optional<std::int64_t> ParseNumber(std::string_view text);

/// At most `count` characters of the text, never half of one.
std::string LeftCharacters(std::string_view text, int count);

/// Whether the bytes repeat with a period of at most half their length.
bool RepeatsWithinHalf(std::string_view bytes);
