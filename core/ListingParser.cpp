#include "core/ListingParser.h"

#include "core/Formats.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <array>

namespace {

enum Field {
    AttributesField,
    LinksField,
    OwnerField,
    GroupField,
    SizeField,
    MonthField,
    DayField,
    TimeField,
    NameField
};

struct ListedMoment {
    int Day = 0;
    int Month = 0;
    int Year = 0;
    std::string Time;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// 0 for a word that is no month.
int MonthNumber(std::string_view word)
{
    static constexpr std::array<std::string_view, 12> Months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() != 3)
        return 0;
    const auto month = std::find(Months.begin(), Months.end(), LowerCase(word));
    return month == Months.end() ? 0 : static_cast<int>(month - Months.begin()) + 1;
}

bool IsTime(std::string_view word)
{
    return word.size() >= 5 && word[2] == ':' && ParseInt(word.substr(0, 2)) >= 0 && ParseInt(word.substr(3, 2)) >= 0;
}

/// Takes a word that ends in a digit as time, day or year. False when it is none of them.
bool TakeNumber(const std::string& word, ListedMoment& moment)
{
    if (IsTime(word)) {
        moment.Time = word;
        return true;
    }
    const auto number = ParseInt(word);
    if (number)
        (*number < 32 ? moment.Day : moment.Year) = *number;
    return number.has_value();
}

ListedMoment ReadMoment(std::string_view listed)
{
    const std::string text = Trim(listed) + ' ';
    ListedMoment moment;
    std::string word;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        word += text[i];
        const bool endsNumber =
            IsDigit(text[i]) && !IsDigit(text[i + 1]) && text[i + 1] != ':' && (i == 0 || text[i - 1] != ':');
        if (const int month = MonthNumber(word)) {
            moment.Month = month;
            word.clear();
        } else if (endsNumber && TakeNumber(Trim(word), moment)) {
            word.clear();
        }
    }
    return moment;
}

/// Servers leave the year out for the last half year. One day of the future is allowed for their time zone.
int ImpliedYear(const ListedMoment& moment, QDate today)
{
    const QDate latest = today.addDays(1);
    const bool laterInTheYear = std::pair(moment.Month, moment.Day) > std::pair(latest.month(), latest.day());
    return latest.year() - (laterInTheYear ? 1 : 0);
}

std::string TwoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

void ParseListDateTime(std::string_view text, QDate today, RemoteEntry& entry)
{
    const ListedMoment moment = ReadMoment(text);
    entry.Time = moment.Time;
    if (moment.Day > 0 && moment.Month > 0) {
        const int year = moment.Year > 0 ? moment.Year : ImpliedYear(moment, today);
        entry.Date = TwoDigits(moment.Day) + '.' + TwoDigits(moment.Month) + '.' + std::to_string(year);
    } else if (moment.Year > 0) {
        entry.Date = std::to_string(moment.Year);
    }
}

/// A lone CR ends no line: it belongs to a name, which without it would be the name of another entry.
std::vector<std::string> ListingLines(std::string_view listing)
{
    std::vector<std::string> lines;
    while (!listing.empty()) {
        const std::string_view line = listing.substr(0, listing.find('\n'));
        lines.emplace_back(line.substr(0, line.size() - line.ends_with('\r')));
        listing.remove_prefix(std::min(line.size() + 1, listing.size()));
    }
    return lines;
}

/// Folders keep their order; each changes places with the first file.
void DirectoriesFirst(std::vector<std::string>& lines)
{
    auto firstFile = lines.begin();
    for (std::string& line : lines) {
        if (line.starts_with('d') || line.starts_with('D'))
            line.swap(*firstFile++);
    }
}

bool IsTotalLine(const RemoteEntry& entry)
{
    return entry.Attributes == "total" && entry.SizeText.empty();
}

} // namespace

std::optional<std::int64_t> RemoteEntry::Size() const
{
    const auto size = ParseNumber(SizeText);
    return size >= 0 ? size : std::nullopt;
}

std::optional<std::string> RemoteEntry::OwnName() const
{
    constexpr std::string_view arrow = " -> ";
    const auto first = Name.find(arrow);
    if (!IsLink() || first == Name.npos)
        return Name;
    if (Name.find(arrow, first + 1) != Name.npos)
        return std::nullopt;
    return Name.substr(0, first);
}

RemoteEntry SplitListLine(std::string_view line, QDate today)
{
    RemoteEntry entry;
    std::string dateText;
    for (int field = AttributesField; field < NameField; ++field) {
        // One blank ends a field; any further ones belong to the next.
        const auto end = line.find(' ', line.find_first_not_of(' '));
        if (end == line.npos)
            break;
        const std::string_view text = line.substr(0, end);
        line.remove_prefix(end + 1);

        if (field == AttributesField)
            entry.Attributes = LowerCase(Trim(text));
        else if (field == SizeField)
            entry.SizeText = text;
        else if (field >= MonthField)
            dateText.append(text).append(" ");
    }
    entry.Name = line;
    ParseListDateTime(dateText, today, entry);
    return entry;
}

bool IsInLongStyle(const RemoteEntry& entry)
{
    // A type and three times three rights, maybe with a mark for more of them, and a date.
    const std::string_view mode = entry.Attributes;
    return mode.size() >= 10 && std::string_view("-bcdlps").find(mode[0]) != mode.npos &&
           mode.substr(1, 9).find_first_not_of("-rwxst") == mode.npos && !entry.Date.empty() && !entry.Name.empty();
}

std::vector<RemoteEntry> ParseListing(std::string_view listing, QDate today)
{
    std::vector<std::string> lines = ListingLines(listing);
    DirectoriesFirst(lines);

    std::vector<RemoteEntry> entries;
    entries.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        RemoteEntry entry = SplitListLine(line, today);
        const bool isBlank = line.find_first_not_of(' ') == line.npos;
        if (!isBlank && entry.Name != "." && entry.Name != ".." && !IsTotalLine(entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}
