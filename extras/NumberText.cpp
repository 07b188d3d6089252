#include "extras/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int SignificantDigits = 15;

/// With "." as the separator.
std::string ShortestForm(long double value)
{
    if (value == 0)
        return "0";

    std::array<char, 32> buffer{};
    const std::to_chars_result written = std::to_chars(buffer.begin(), buffer.end(), std::abs(value),
                                                       std::chars_format::scientific, SignificantDigits - 1);
    const std::string scientific(buffer.begin(), written.ptr);
    const std::size_t mark = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(mark + 1));
    std::string digits = scientific.substr(0, mark).erase(1, 1);
    digits.erase(digits.find_last_not_of('0') + 1);

    const std::string sign = value < 0 ? "-" : "";
    if (exponent < 0)
        return sign + "0." + std::string(-exponent - 1, '0') + digits;

    const bool withExponent = exponent >= SignificantDigits;
    const std::size_t wholeDigits = withExponent ? 1 : exponent + 1;
    if (digits.size() > wholeDigits)
        digits.insert(wholeDigits, ".");
    else
        digits.resize(wholeDigits, '0');
    return sign + digits + (withExponent ? "E" + std::to_string(exponent) : "");
}

} // namespace

char LocaleDecimalSeparator()
{
    const QByteArray separator = QLocale().decimalPoint().toUtf8();
    return separator.size() == 1 ? separator[0] : '.';
}

std::string WithDecimalPoint(std::string_view text, char separator)
{
    std::string result(text);
    std::replace(result.begin(), result.end(), separator, '.');
    return result;
}

std::optional<long double> ReadLeadingNumber(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.find_first_of("0123456789.") != 0) // from_chars would also take "inf", "nan" and a second sign
        return 0;

    long double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (error == std::errc::result_out_of_range) {
        const bool hasNegativeExponent = std::find(text.begin(), end, '-') != end;
        if (!hasNegativeExponent)
            return std::nullopt;
    }
    return negative ? -value : value;
}

bool IsShortestNumber(std::string_view text)
{
    const char separator = LocaleDecimalSeparator();
    if (text.find_first_not_of(std::string("-0123456789E") + separator) != std::string_view::npos)
        return false;

    const std::string withPoint = WithDecimalPoint(text, separator);
    const std::optional<long double> value = ReadLeadingNumber(withPoint);
    return value && ShortestForm(*value) == withPoint;
}
