#pragma once

#include "extras/ExpressionEngine.h"
#include "platform/Component.h"

// Set Expression, call CreateTree once, then Evaluate for each set of values of X and A to D.
//
// All objects of one class share one tree: the last CreateTree of any of them decides what each of them evaluates. The
// two classes do not disturb each other.

/// The expression parser as a component.
class TKParser : public TComponent, public ExpressionEngine
{
public:
    explicit TKParser(QObject* owner = nullptr);

    /// False when Expression is no formula or nests too deeply. Leaves Expression rewritten: sin( x ) becomes s#(x).
    bool CreateTree();

    /// Whether the text is a number in the one form that a formula may hold.
    static bool IsLongDouble(const std::string& text);

private:
    double Power(double base, double exponent) const override;
};

/// The expression parser as a plain class.
class KParser : public ExpressionEngine
{
public:
    KParser();

    /// The rewritten copy of Expression that CreateTree last parsed.
    std::string ParseText;

    /// False when Expression is no formula or nests too deeply. Leaves Expression as it is.
    bool CreateTree();
};
