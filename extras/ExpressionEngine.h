#pragma once

#include <memory>
#include <stdexcept>
#include <string>

/// A formula that has no value.
class ExpressionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A node of a parsed formula. An inner node holds one of the operators + - * / m ^ #, where "m" is the remainder and
/// "#" applies the function named by its left leaf. A leaf holds its operand as text.
struct Tree {
    std::string Text;
    std::unique_ptr<Tree> Right;
    std::unique_ptr<Tree> Left;
};

/// Parses and evaluates formulas such as sin(x)^2+3*x-1: all that TKParser and KParser have in common.
///
/// There is no tokenizer. The text is rewritten so that every operator is one character, and is then cut at its weakest
/// operator, again and again, until single operands are left. "^" and "mod" group to the right: a mod b*c is
/// a mod (b*c), and a*b mod c is a*(b mod c).
class ExpressionEngine
{
public:
    /// The last formula that any parser of one class has been given.
    struct SharedTree {
        Tree Root;
        bool Failed = false;
    };

    /// A text cut at its weakest operator. All three are empty when it has none.
    struct Split {
        std::string Left;
        std::string Right;
        std::string Operator;
    };

    virtual ~ExpressionEngine() = default;

    std::string Expression;
    /// The digits after the decimal symbol in result texts.
    int Precision = 8;
    /// The values of the names x, a, b, c and d, as number texts. They are read anew by every evaluation.
    std::string X, A, B, C, D;
    /// One character to use in place of the locale's separator in variables and results.
    std::string OverwriteDecimalSymbol;
    /// Takes both "." and "," as the decimal symbol.
    bool ConvertAllColonsAndDots = false;
    /// The symbol in use, as InitLandDot last found it.
    std::string DecimalSymbol;

    /// The last result of Evaluate as text.
    const std::string& ErgebnisString() const { return ErgebnisString_; }

    /// Computes the tree of the last CreateTree. Throws ExpressionError when that failed, on a division by 0 and on the
    /// logarithm of a value that is not positive. Infinity and "not a number" are results like any other.
    long double Evaluate();

    /// The value of a name, or of the number that the text starts with, or 0. Throws ExpressionError for a number that
    /// is too large to hold.
    long double StrToLongDouble(std::string text);

    /// Rounded to Precision decimals, without trailing zeros. "INF", "-INF" or "NAN" for what is no finite double.
    std::string LongDoubleToStr(long double value);

    // The steps of parsing.

    void InitLandDot();
    static std::string EntferneLeerzeichen(std::string text);
    /// Removes one pair of parentheses that encloses the whole text.
    static std::string EntferneKlammern(std::string text);
    /// Shortens the function names and "mod" to their operators, and unifies the decimal marks.
    std::string WandleSinCosTanUm(const std::string& text) const;
    /// Flips the signs that follow the first "-", so that the text can be cut there: a-b-c becomes a-b+c, for a-(b+c).
    static std::string Assiotiativitaet(std::string text);
    static Split SplitLowest(const std::string& text);
    /// False also for a text that nests too deeply.
    static bool MakeTree(Tree& node, const std::string& text);
    /// Whether the text is a single operand: a number in its shortest form, a name or a function letter.
    static bool IsZahl(const std::string& text);

    // The steps of evaluation.

    long double Eval(const Tree& node);
    /// The remainder, with the sign of the dividend; 0 for a divisor of 0.
    static long double modl(long double dividend, long double divisor);
    /// Removes trailing zeros after the decimal symbol, and a symbol that is left at the end.
    std::string EntferneNullenUndPunkte(std::string text) const;

protected:
    explicit ExpressionEngine(SharedTree& shared) : Shared(shared) {}

    /// Rewrites the text in place and replaces the shared tree with its tree.
    bool Parse(std::string& text);

    virtual double Power(double base, double exponent) const;

private:
    SharedTree& Shared;
    std::string ErgebnisString_;
};
