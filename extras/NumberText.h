#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The decimal separator of the current default locale; "." where it is no ASCII character.
char LocaleDecimalSeparator();

/// The text with "." in place of the separator.
std::string WithDecimalPoint(std::string_view text, char separator);

/// The number at the start of the text: white space, a sign, digits with "." and an exponent. 0 when the text starts
/// with none, and nothing when the number is too large to hold.
std::optional<long double> ReadLeadingNumber(std::string_view text);

/// Whether the text is a number in its shortest form: the locale's separator, at most 15 significant digits, no "+",
/// no zero that could be left out, and an exponent ("1,5E20") exactly when more than 15 digits precede the separator.
bool IsShortestNumber(std::string_view text);
