#include "extras/ExpressionEngine.h"

#include "extras/NumberText.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace {

/// Building, evaluating and releasing a tree all recurse once per level.
constexpr std::size_t MaxLevels = 1000;

/// Every level scans and copies its text once more, so a very long formula is allowed fewer of them.
constexpr std::size_t MaxLevelsTimesLength = 2'000'000;

struct Abbreviation {
    std::string_view Word;
    std::string_view Operator;
};

constexpr std::array<Abbreviation, 7> Abbreviations = {
    {{"sin", "s#"}, {"cos", "c#"}, {"tan", "t#"}, {"ln", "n#"}, {"lg", "g#"}, {"abs", "r#"}, {"mod", "m"}}};
constexpr std::string_view FunctionLetters = "sctngr";
constexpr std::array<std::string_view, 7> Names = {"x", "a", "b", "c", "d", "pi", "e"};

bool IsWord(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && qstrnicmp(text.data(), word.data(), word.size()) == 0;
}

/// The text with blanks in place of everything in parentheses, so that searching it finds only the outer operators.
std::string OuterLevel(std::string text)
{
    std::ptrdiff_t depth = 0;
    for (char& c : text) {
        depth += (c == '(') - (c == ')');
        if (depth != 0)
            c = ' ';
    }
    return text;
}

/// Signs may stand in a row (a-+b, a-b+-c) where each differs from the sign before it, the first from "+". Flipping
/// would take them all for operators, so each row is first replaced by what it amounts to. Any other row makes the
/// parse fail, and leaves the text as it is.
std::string FoldSignRows(const std::string& text)
{
    const std::string outer = OuterLevel(text);
    std::string folded;
    std::size_t done = 0;
    char previous = '+';
    for (std::size_t start = 0; (start = outer.find_first_of("+-", done)) != std::string::npos;) {
        const std::string row = outer.substr(start, outer.find_first_not_of("+-", start) - start);
        folded.append(text, done, start - done);
        if (row.size() == 1)
            folded += row;
        else if (row.front() == previous || std::adjacent_find(row.begin(), row.end()) != row.end())
            return text;
        else // A "+" could not open a formula, as "-0+" can.
            folded += std::count(row.begin(), row.end(), '-') % 2 != 0 ? "-" : "-0+";
        previous = row.back();
        done = start + row.size();
    }
    return folded.append(text, done);
}

std::size_t FindWeakestOperator(const std::string& text)
{
    const std::string outer = OuterLevel(text);
    const std::size_t remainder = outer.find('m');
    // A remainder takes everything on its right, so only a product or quotient before it is weaker.
    const std::size_t product = outer.find_last_of("*/", remainder);
    for (const std::size_t position :
         {outer.find('-'), outer.rfind('+'), product, remainder, outer.find('^'), outer.find('#')}) {
        if (position != std::string::npos)
            return position;
    }
    return std::string::npos;
}

bool Grow(Tree& node, const std::string& text, std::size_t levelsLeft);

bool GrowBranch(std::unique_ptr<Tree>& branch, std::string text, std::size_t levelsLeft)
{
    branch = std::make_unique<Tree>();
    branch->Text = text;
    return ExpressionEngine::IsZahl(text) || (levelsLeft > 0 && Grow(*branch, text, levelsLeft - 1));
}

bool Grow(Tree& node, const std::string& text, std::size_t levelsLeft)
{
    ExpressionEngine::Split split = ExpressionEngine::SplitLowest(text);
    if (split.Operator.empty() && ExpressionEngine::IsZahl(text)) {
        node.Text = text;
        return true;
    }
    if (split.Left.empty() && split.Operator == "-")
        split.Left = "0";
    if (split.Left.empty() || split.Right.empty())
        return false;

    node.Text = split.Operator;
    const bool leftParsed = GrowBranch(node.Left, std::move(split.Left), levelsLeft);
    const bool rightParsed = GrowBranch(node.Right, std::move(split.Right), levelsLeft);
    return leftParsed && rightParsed;
}

} // namespace

bool ExpressionEngine::Parse(std::string& text)
{
    InitLandDot();
    text = WandleSinCosTanUm(EntferneKlammern(EntferneLeerzeichen(text)));
    Tree root;
    const bool parsed = MakeTree(root, text);
    Shared = {std::move(root), !parsed};
    return parsed;
}

void ExpressionEngine::InitLandDot()
{
    DecimalSymbol = OverwriteDecimalSymbol.empty() ? std::string{LocaleDecimalSeparator()} : OverwriteDecimalSymbol;
}

std::string ExpressionEngine::EntferneLeerzeichen(std::string text)
{
    std::erase(text, ' ');
    return text;
}

std::string ExpressionEngine::EntferneKlammern(std::string text)
{
    if (!text.starts_with('(') || !text.ends_with(')'))
        return text;
    std::ptrdiff_t depth = 1;
    for (const char c : std::string_view(text).substr(1)) {
        if (c == '(' && depth == 0)
            return text;
        depth += (c == '(') - (c == ')');
    }
    return text.substr(1, text.size() - 2);
}

std::string ExpressionEngine::WandleSinCosTanUm(const std::string& text) const
{
    std::string result;
    for (std::string_view rest = text; !rest.empty();) {
        const auto* found = std::find_if(Abbreviations.begin(), Abbreviations.end(), [&](const Abbreviation& entry) {
            return IsWord(rest.substr(0, entry.Word.size()), entry.Word);
        });
        if (found != Abbreviations.end()) {
            result += found->Operator;
            rest.remove_prefix(found->Word.size());
        } else {
            const bool decimalMark = ConvertAllColonsAndDots && (rest.front() == '.' || rest.front() == ',');
            result += decimalMark ? std::string_view(DecimalSymbol) : rest.substr(0, 1);
            rest.remove_prefix(1);
        }
    }
    return result;
}

std::string ExpressionEngine::Assiotiativitaet(std::string text)
{
    text = FoldSignRows(text);
    const std::string outer = OuterLevel(text);
    std::size_t position = outer.find('-');
    while (position != std::string::npos && (position = outer.find_first_of("+-", position + 1)) != std::string::npos)
        text[position] = text[position] == '-' ? '+' : '-';
    return text;
}

ExpressionEngine::Split ExpressionEngine::SplitLowest(const std::string& text)
{
    const std::string flipped = Assiotiativitaet(text);
    const std::size_t position = FindWeakestOperator(flipped);
    if (position == std::string::npos)
        return {};
    return {EntferneKlammern(flipped.substr(0, position)), EntferneKlammern(flipped.substr(position + 1)),
            flipped.substr(position, 1)};
}

bool ExpressionEngine::MakeTree(Tree& node, const std::string& text)
{
    const std::size_t levels = std::min(MaxLevels, MaxLevelsTimesLength / (text.size() + 1));
    return levels > 0 && Grow(node, text, levels - 1);
}

bool ExpressionEngine::IsZahl(const std::string& text)
{
    return (text.size() == 1 && FunctionLetters.find(text) != std::string_view::npos) ||
           std::any_of(Names.begin(), Names.end(), [&](std::string_view name) { return IsWord(text, name); }) ||
           IsShortestNumber(text);
}
