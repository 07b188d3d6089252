/*
 * Evaluates one formula with two parsers and demands that they agree, either on the text of the
 * result or in both throwing an ExpressionError.
 */
#include "extras/KParser.h"
#include "tests/fuzz/Fuzz.h"

#include <optional>

namespace {

/// The first line is the formula, and the rest the value of x.
template <typename Parser>
std::optional<std::string> Result(const std::string& input)
{
    Parser parser;
    parser.Expression = input.substr(0, input.find('\n'));
    // Without a line break the whole input is the formula; the minimum then makes X empty instead
    // of letting substr throw.
    parser.X = input.substr(std::min(parser.Expression.size() + 1, input.size()));
    parser.A = "-2";
    parser.ConvertAllColonsAndDots = input.size() % 2 == 0;
    const bool parsed = parser.CreateTree();
    try {
        parser.Evaluate();
    } catch (const ExpressionError&) {
        return std::nullopt;
    }
    REQUIRE(parsed && !parser.ErgebnisString().empty());
    return parser.ErgebnisString();
}

} // namespace

void Fuzz(const std::string& input)
{
    REQUIRE(Result<KParser>(input) == Result<TKParser>(input));
}
