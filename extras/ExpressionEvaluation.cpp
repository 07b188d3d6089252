#include "extras/ExpressionEngine.h"

#include "extras/NumberText.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr std::string_view Operators = "+-*/m^#";
constexpr const char* InvalidFormula = "Der Ausdruck ist ungültig.";

/// No double has a digit other than 0 further behind the point, nor more digits before it.
constexpr int MaxDecimals = std::numeric_limits<double>::digits - std::numeric_limits<double>::min_exponent;
constexpr int MaxWholeDigits = std::numeric_limits<double>::max_exponent10 + 1;

long double Logarithm(long double argument)
{
    if (!(argument > 0))
        throw ExpressionError("Log von X mit X <= 0");
    return std::log(argument);
}

long double ApplyFunction(const std::string& letter, long double argument)
{
    switch (letter.size() == 1 ? letter.front() : '\0') {
    case 's':
        return std::sin(static_cast<double>(argument));
    case 'c':
        return std::cos(static_cast<double>(argument));
    case 't':
        return std::tan(static_cast<double>(argument));
    case 'n':
        return Logarithm(argument);
    case 'g':
        return Logarithm(argument) / std::log(10.0L);
    case 'r':
        return std::abs(argument);
    default:
        return 0;
    }
}

} // namespace

long double ExpressionEngine::Evaluate()
{
    if (Shared.Failed)
        throw ExpressionError(InvalidFormula);
    const long double value = Eval(Shared.Root);
    ErgebnisString_ = LongDoubleToStr(value);
    return value;
}

long double ExpressionEngine::Eval(const Tree& node)
{
    // A number in a formula has the locale's separator, whatever DecimalSymbol is.
    if (node.Text.size() != 1 || Operators.find(node.Text) == std::string_view::npos)
        return StrToLongDouble(WithDecimalPoint(node.Text, LocaleDecimalSeparator()));
    if (!node.Left || !node.Right)
        throw ExpressionError(InvalidFormula);

    const long double right = Eval(*node.Right);
    if (node.Text == "#")
        return ApplyFunction(node.Left->Text, right);

    const long double left = Eval(*node.Left);
    switch (node.Text.front()) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left == 0 || right == 0 ? 0 : left * right;
    case '/':
        if (right == 0)
            throw ExpressionError("Division durch 0");
        return left / right;
    case 'm':
        return modl(left, right);
    default:
        return Power(static_cast<double>(left), static_cast<double>(right));
    }
}

double ExpressionEngine::Power(double base, double exponent) const
{
    return std::pow(base, exponent);
}

long double ExpressionEngine::modl(long double dividend, long double divisor)
{
    if (divisor == 0)
        return 0;
    const long double quotient = std::trunc(dividend / divisor);
    if (!std::isfinite(quotient))
        return dividend;
    // With a large quotient, rounding the product would eat the remainder.
    if (std::abs(quotient) > std::numeric_limits<std::int32_t>::max())
        return std::fmod(dividend, divisor);
    return dividend - quotient * divisor;
}

long double ExpressionEngine::StrToLongDouble(std::string text)
{
    InitLandDot();

    // In this order, so that a variable may name a later one.
    const auto replaceName = [&text](std::string_view name, const std::string& value) {
        if (text.size() == name.size() && LowerCase(text) == name)
            text = value;
    };
    replaceName("x", X);
    replaceName("a", A);
    replaceName("b", B);
    replaceName("c", C);
    replaceName("d", D);
    replaceName("pi", "3" + DecimalSymbol + "1415927");
    replaceName("e", "2" + DecimalSymbol + "7182818");

    if (ConvertAllColonsAndDots)
        text = WithDecimalPoint(text, ',');
    if (DecimalSymbol.size() == 1)
        text = WithDecimalPoint(text, DecimalSymbol.front());

    const std::optional<long double> value = ReadLeadingNumber(text);
    if (!value)
        throw ExpressionError(text + " kann nicht in eine Zahl umgewandelt werden! (STD)");
    return *value;
}

std::string ExpressionEngine::LongDoubleToStr(long double value)
{
    InitLandDot();
    const double magnitude = std::abs(static_cast<double>(value));
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(magnitude))
        return "NAN";
    if (std::isinf(magnitude))
        return sign + "INF";

    const int decimals = std::clamp(Precision, 0, MaxDecimals);
    std::string text(MaxWholeDigits + 1 + decimals, '\0');
    const std::to_chars_result written =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, decimals);
    text.resize(written.ptr - text.data());
    if (decimals > 0)
        text.replace(text.find('.'), 1, DecimalSymbol);
    return sign + EntferneNullenUndPunkte(text);
}

std::string ExpressionEngine::EntferneNullenUndPunkte(std::string text) const
{
    const std::size_t symbol = DecimalSymbol.size() == 1 ? text.find(DecimalSymbol) : std::string::npos;
    if (symbol == std::string::npos)
        return text;
    while (text.size() > symbol + 1 && text.ends_with('0'))
        text.pop_back();
    if (text.ends_with(DecimalSymbol))
        text.pop_back();
    return symbol == 0 ? "0" + text : text;
}
