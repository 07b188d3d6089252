#include "extras/KParser.h"

#include <QLocale>

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

using Table = std::initializer_list<std::pair<std::string, std::string>>;

constexpr const char* Refused = "refused";

class Parser : public testing::Test
{
protected:
    Parser() { QLocale::setDefault(QLocale::c()); }
    ~Parser() override { QLocale::setDefault(QLocale::system()); }

    /// The result text, the error text, or Refused.
    std::string Outcome(const std::string& formula)
    {
        Plain.Expression = formula;
        if (!Plain.CreateTree())
            return Refused;
        try {
            Plain.Evaluate();
            return Plain.ErgebnisString();
        } catch (const ExpressionError& error) {
            return error.what();
        }
    }

    /// Tries each row as it stands, and with "," for "." in a locale that has it so.
    void ExpectOutcomes(Table table)
    {
        for (const QLocale::Language language : {QLocale::German, QLocale::English}) {
            QLocale::setDefault(QLocale(language));
            for (auto [formula, outcome] : table) {
                if (language == QLocale::German) {
                    std::replace(formula.begin(), formula.end(), '.', ',');
                    std::replace(outcome.begin(), outcome.end(), '.', ',');
                }
                EXPECT_EQ(Outcome(formula), outcome) << formula;
            }
        }
    }

    KParser Plain;
};

std::string Shape(const Tree& node)
{
    return node.Left ? node.Text + "(" + Shape(*node.Left) + " " + Shape(*node.Right) + ")" : node.Text;
}

std::string Repeated(const std::string& text, int count)
{
    std::string result;
    while (count-- > 0)
        result += text;
    return result;
}

/// Makes up formulas from left to right and works out their values as it goes, in exact fractions.
class FormulaMaker
{
public:
    struct Formula {
        std::string Text;
        __int128 Numerator = 0;
        /// 0 once anything has been divided by 0.
        __int128 Denominator = 1;
    };

    Formula Make()
    {
        OperandsLeft = 2 + Below(8);
        return Sum();
    }

private:
    int Below(int limit) { return static_cast<int>(Random() % limit); }

    Formula Sum()
    {
        Formula sum;
        do {
            const bool minus = Below(sum.Text.empty() ? 5 : 2) == 0;
            const Formula term = Product();
            sum = {sum.Text +
                       (minus              ? "-"
                        : sum.Text.empty() ? ""
                                           : "+") +
                       term.Text,
                   sum.Numerator * term.Denominator + (minus ? -1 : 1) * term.Numerator * sum.Denominator,
                   sum.Denominator * term.Denominator};
        } while (OperandsLeft > 0 && Below(4) != 0);
        return sum;
    }

    Formula Product()
    {
        Formula product = Factor();
        while (OperandsLeft > 0 && Below(3) != 0) {
            const bool divide = Below(2) == 0;
            Formula factor = Factor();
            if (divide && factor.Denominator != 0)
                std::swap(factor.Numerator, factor.Denominator);
            product = {product.Text + (divide ? "/" : "*") + factor.Text, product.Numerator * factor.Numerator,
                       product.Denominator * factor.Denominator};
        }
        return product;
    }

    Formula Factor()
    {
        if (OperandsLeft > 1 && Below(4) == 0) {
            Formula inner = Sum();
            // Two pairs round the same text would not parse.
            inner.Text = "(" + inner.Text + (inner.Text.starts_with('(') ? "+0)" : ")");
            return inner;
        }
        --OperandsLeft;
        const int digit = Below(10);
        return {std::to_string(digit), digit, 1};
    }

    std::mt19937 Random;
    int OperandsLeft = 0;
};

} // namespace

TEST_F(Parser, BuildsTrees)
{
    for (const auto& [formula, shape] : Table{{"2+3*4", "+(2 *(3 4))"},
                                              {"a-b-c", "-(a +(b c))"},
                                              {"a+b-c+d", "-(+(a b) -(c d))"},
                                              {"2^3^2", "^(2 ^(3 2))"},
                                              {"-x^2", "-(0 ^(x 2))"},
                                              {"sin(x)^2", "^(#(s x) 2)"},
                                              {"2^sin(x)", "^(2 #(s x))"},
                                              {"amodb*c", "m(a *(b c))"},
                                              {"a/bmodc*d", "/(a m(b *(c d)))"},
                                              {"(a+b)*(c-d)", "*(+(a b) -(c d))"}}) {
        Tree root;
        EXPECT_TRUE(KParser::MakeTree(root, Plain.WandleSinCosTanUm(formula))) << formula;
        EXPECT_EQ(Shape(root), shape);
    }
}

TEST_F(Parser, ComputesOperators)
{
    ExpectOutcomes(
        {{" 2 + 3 ", "5"},   {"(2+3)*(4+5)", "45"}, {"2-3-4", "-5"},       {"8/4/2", "1"},      {"6/2+3*4", "15"},
         {"8/4/2+1", "2"},   {"2*8/4*3", "12"},     {"6/2*0", "0"},        {"2*(-3)", "-6"},    {"5-+2+1", "4"},
         {"5-1+-2", "2"},    {"-+-2", "2"},         {"2^3^2", "512"},      {"-2^2", "-4"},      {"2^(-1)", "0.5"},
         {"7 mod 3", "1"},   {"-7 mod 3", "-1"},    {"7.5 mod 2", "1.5"},  {"7 mod (-3)", "1"}, {"7 mod 0", "0"},
         {"2*7 mod 4", "6"}, {"1E25 mod 7", "3"},   {"(-8)^(1/3)", "NAN"}, {"-9^999", "-INF"},  {"0*9^999", "0"}});
}

TEST_F(Parser, ComputesFunctionsAndNames)
{
    Plain.X = "2";
    Plain.B = "3";
    Plain.C = "D";
    Plain.D = "pi";
    ExpectOutcomes({{"SIN(X)", "0.90929743"},
                    {"sinx", "0.90929743"},
                    {"cos(b)", "-0.9899925"},
                    {"tan(1)", "1.55740772"},
                    {"ln(x)", "0.69314718"},
                    {"lg(100)", "2"},
                    {"abs(-3)", "3"},
                    {"sin(pi)", "-0.00000005"},
                    {"E", "2.7182818"},
                    {"c", "3.1415927"},
                    {"a", "0"},
                    {"s+1", "1"},
                    {"x#2", "0"}});
}

TEST_F(Parser, ReportsErrorsAndKeepsTheLastResult)
{
    Plain.X = "1.5e9999";
    ExpectOutcomes({{"7", "7"},
                    {"1/0", "Division durch 0"},
                    {"0/0", "Division durch 0"},
                    {"ln(0)", "Log von X mit X <= 0"},
                    {"lg(-1)", "Log von X mit X <= 0"},
                    {"ln((-8)^0.5)", "Log von X mit X <= 0"},
                    {"ln(0)+1/0", "Division durch 0"}});
    EXPECT_EQ(Outcome("x"), "1.5e9999 kann nicht in eine Zahl umgewandelt werden! (STD)");
    EXPECT_EQ(Plain.ErgebnisString(), "7");
}

TEST_F(Parser, RefusesWhatIsNoFormulaAndWillNotEvaluateIt)
{
    for (const char* formula :
         {"",  "  ",  "()", "2*", "*2",    "+2",      "2*-3",      "x^-1", "--x",   "1+-2",   "1-2-+3",
          "y", "y+1", "S",  "2x", "1\t+2", "((2+3))", "((a+b))*c", "(1+2", "1)+(2", "1.50+1", "1-1E+5"}) {
        EXPECT_EQ(Outcome(formula), Refused) << formula;
        EXPECT_THROW(Plain.Evaluate(), ExpressionError) << formula;
    }
    EXPECT_THROW(Plain.Eval(Tree{"+", nullptr, nullptr}), ExpressionError);
}

TEST_F(Parser, RefusesWhatNestsTooDeeply)
{
    EXPECT_EQ(Outcome("1" + Repeated("+1", 500)), "501");
    EXPECT_EQ(Outcome(Repeated("abs(", 300) + "1" + Repeated(")", 300)), "1");
    for (const int count : {1'001, 200'000}) {
        EXPECT_EQ(Outcome("1" + Repeated("^1", count)), Refused);
        EXPECT_EQ(Outcome(Repeated("-(", count) + "x" + Repeated(")", count)), Refused);
    }
}

TEST_F(Parser, AgreesWithExactArithmeticOnRandomFormulas)
{
    FormulaMaker maker;
    for (int i = 0; i < 3000; ++i) {
        const FormulaMaker::Formula formula = maker.Make();
        Plain.Expression = formula.Text;
        ASSERT_TRUE(Plain.CreateTree()) << formula.Text;
        if (formula.Denominator == 0) {
            ASSERT_THROW(Plain.Evaluate(), ExpressionError) << formula.Text;
        } else {
            const long double expected = static_cast<long double>(formula.Numerator) / formula.Denominator;
            ASSERT_LE(std::abs(Plain.Evaluate() - expected), 1e-12 * (1 + std::abs(expected))) << formula.Text;
        }
    }
}

TEST_F(Parser, TakesNumbersOnlyInTheirShortestForm)
{
    QLocale::setDefault(QLocale::German);
    for (const char* text : {"0", "0,5", "-3", "1200", "0,00001", "123456789012345", "1,23456789012345", "1,5E20"})
        EXPECT_TRUE(TKParser::IsLongDouble(text)) << text;
    for (const char* text : {"", "-", "-0", "0,50", ",5", "5,", "05", "+2", "1.5", "1,2,3", "1234567890123456",
                             "1,234567890123456", "1E3", "1e20", "1E9999", "x"})
        EXPECT_FALSE(TKParser::IsLongDouble(text)) << text;
}

TEST_F(Parser, HonoursTheDecimalSymbolOptions)
{
    QLocale::setDefault(QLocale::German);
    Plain.X = "0.25";
    EXPECT_EQ(Outcome("1.5+x"), Refused);
    Plain.ConvertAllColonsAndDots = true;
    EXPECT_EQ(Outcome("1.5+x"), "1,75");

    Plain.OverwriteDecimalSymbol = ";";
    EXPECT_EQ(Plain.StrToLongDouble("1,5"), 1.5);
    Plain.ConvertAllColonsAndDots = false;
    EXPECT_EQ(Plain.StrToLongDouble("1,5"), 1);
    Plain.X = "0;25";
    EXPECT_EQ(Outcome("1,5+x+pi"), "4;8915927");
}

TEST_F(Parser, ConvertsBetweenTextsAndValues)
{
    for (const auto& [text, value] : std::map<std::string, long double>{{" \t+1.5e2x", 150},
                                                                        {"-.5", -0.5},
                                                                        {"1e", 1},
                                                                        {"1e-9999", 0},
                                                                        {"", 0},
                                                                        {"--1", 0},
                                                                        {"inf", 0},
                                                                        {"0x10", 0}})
        EXPECT_EQ(Plain.StrToLongDouble(text), value) << text;

    for (const auto& [precision, value, text] :
         std::vector<std::tuple<int, long double, std::string>>{{8, 0, "0"},
                                                                {8, 0.05, "0.05"},
                                                                {8, -300, "-300"},
                                                                {8, 1.0L / 3, "0.33333333"},
                                                                {2, 1.0L / 3, "0.33"},
                                                                {2, 9.999, "10"},
                                                                {0, 99.7, "100"},
                                                                {INT_MIN, 20.2, "20"},
                                                                {INT_MAX, 0.125, "0.125"},
                                                                {8, 1e400L, "INF"}}) {
        Plain.Precision = precision;
        EXPECT_EQ(Plain.LongDoubleToStr(value), text);
    }
    EXPECT_EQ(Plain.EntferneNullenUndPunkte(".50"), "0.5");
}

TEST_F(Parser, EachClassSharesATreeOfItsOwn)
{
    TKParser first;
    TKParser second;
    EXPECT_EQ(first.Evaluate(), 0);
    EXPECT_EQ(first.ErgebnisString(), "0");

    second.Expression = Plain.Expression = "( a * abs( x ) )";
    ASSERT_TRUE(second.CreateTree());
    ASSERT_TRUE(Plain.CreateTree());
    EXPECT_EQ(second.Expression, "a*r#(x)");
    EXPECT_EQ(Plain.ParseText, "a*r#(x)");
    EXPECT_EQ(Plain.Expression, "( a * abs( x ) )");

    EXPECT_EQ(Outcome("y"), Refused);
    EXPECT_THROW(KParser().Evaluate(), ExpressionError);
    first.A = "5";
    first.X = "2";
    EXPECT_EQ(first.Evaluate(), 10);
    first.X = "-3";
    EXPECT_EQ(first.Evaluate(), 15);
}
