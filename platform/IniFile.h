#pragma once

#include <map>
#include <string>
#include <string_view>

/// The text of a settings file, in the INI dialect of QSettings. Names and values are arbitrary bytes; a value that is
/// UTF-8 stays readable.
struct TIniFile {
    using Section = std::map<std::string, std::string>;

    /// The section with the empty name is written as [General].
    std::map<std::string, Section> Sections;

    /// The first line, counted from 1, that Parse had to leave out. 0 when it understood everything.
    int DamagedLine = 0;

    static TIniFile Parse(std::string_view text);
    std::string Text() const;
};
