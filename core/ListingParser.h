#pragma once

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One row of the remote list. All texts are as the server listed them, but for the date and the letter case of the
/// attributes.
struct RemoteEntry {
    std::string Name;
    std::string SizeText;
    /// "dd.mm.yyyy", a year alone, or empty.
    std::string Date;
    std::string Time;
    std::string Attributes;

    bool IsFolder() const { return Attributes.starts_with('d'); }

    /// A symbolic link. Its row names what it points to as well, after " -> ".
    bool IsLink() const { return Attributes.starts_with('l'); }

    /// The name alone, which commands about the entry take: for a link, the text before its arrow. Nothing for a link
    /// whose row holds the arrow more than once, as "a -> b -> c" is the link "a" to "b -> c" as much as the link
    /// "a -> b" to "c": whichever is guessed, a command may reach another entry.
    std::optional<std::string> OwnName() const;

    /// The row that leads to the parent folder.
    bool IsParent() const { return Name == ".."; }

    /// Nothing when the size text is no size.
    std::optional<std::int64_t> Size() const;

    bool operator==(const RemoteEntry&) const = default;
};

/// Reads a line in the long style of Unix servers. Any other line gives whatever its fields happen to hold.
/// `today` supplies the year that recent entries leave out.
RemoteEntry SplitListLine(std::string_view line, QDate today);

/// The row was read from a line in the long style of Unix, so that its name is all of the entry's name.
bool IsInLongStyle(const RemoteEntry& entry);

/// The rows of a whole listing: folders first, without "." and "..", blank lines and the "total" line.
std::vector<RemoteEntry> ParseListing(std::string_view listing, QDate today);
