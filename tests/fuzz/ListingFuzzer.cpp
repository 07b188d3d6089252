/*
 * Parses arbitrary text as a directory listing, checks each resulting row, then sorts and displays
 * the rows by every column.
 */
#include "core/RemoteList.h"
#include "tests/fuzz/Fuzz.h"

void Fuzz(const std::string& input)
{
    // The fixed date keeps a run repeatable.
    const RemoteEntries rows = ParseListing(input, QDate(2024, 12, 31));
    for (const RemoteEntry& row : rows) {
        REQUIRE(row.Name != "." && row.Name != "..");
        // A lone CR may belong to a name; a line feed always ends the line.
        REQUIRE(row.Name.find('\n') == std::string::npos);
        REQUIRE(row.Size().value_or(0) >= 0);
    }

    RemoteList list;
    list.SetRows(rows);
    for (int column = 0; column < RemoteList::ColumnCount; ++column) {
        // The direction alternates from column to column, and the input's length decides which
        // comes first.
        list.Sort(column, (input.size() + column) % 2 == 0);
        for (int row = 0; row < list.rowCount(); ++row)
            list.data(list.index(row, column), Qt::DisplayRole);
    }
    // Order is free, but no row may be lost, doubled or altered.
    REQUIRE(std::is_permutation(rows.begin(), rows.end(), list.Rows().begin(), list.Rows().end()));
}
