#include "extras/KParser.h"

#include "extras/NumberText.h"

namespace {

template <typename Parser>
ExpressionEngine::SharedTree& TreeOfClass()
{
    static ExpressionEngine::SharedTree tree;
    return tree;
}

} // namespace

TKParser::TKParser(QObject* owner) : TComponent(owner), ExpressionEngine(TreeOfClass<TKParser>()) {}

bool TKParser::CreateTree()
{
    return Parse(Expression);
}

bool TKParser::IsLongDouble(const std::string& text)
{
    return IsShortestNumber(text);
}

double TKParser::Power(double base, double exponent) const
{
    // Only for a maths library that raises. One that answers the root of a negative base with "not a number", as the C
    // library does, has that passed on as the result.
    try {
        return ExpressionEngine::Power(base, exponent);
    } catch (const std::exception&) {
        throw ExpressionError("Kein negativer Ausdruck unter Wurzel erlaubt.");
    }
}

KParser::KParser() : ExpressionEngine(TreeOfClass<KParser>()) {}

bool KParser::CreateTree()
{
    ParseText = Expression;
    return Parse(ParseText);
}
