/*
 * Holds the rows of a remote listing and serves them to a Qt table view. SetRows replaces them
 * all, while SortRows reorders them in place, keeping the parent row, the folders and the files as
 * three separate groups. Row numbers are plain indexes into Rows_, so numbers taken before either
 * call may point to other entries afterwards.
 */
#include "core/RemoteList.h"

#include "platform/Bytes.h"

namespace {

const std::string& ColumnText(const RemoteEntry& entry, int column)
{
    switch (column) {
    case RemoteList::SizeColumn:
        return entry.SizeText;
    case RemoteList::DateColumn:
        return entry.Date;
    case RemoteList::TimeColumn:
        return entry.Time;
    case RemoteList::AttributesColumn:
        return entry.Attributes;
    default:
        return entry.Name;
    }
}

/// "dd.mm.yyyy" as "yyyymmdd".
QString DateSortKey(const QString& date)
{
    // 05.11.2023 becomes 20231105, so that comparing the texts compares the dates; an empty date
    // gives an empty key.
    return date.mid(6, 4) + date.mid(3, 2) + date.left(2);
}

bool HasFolderIcon(const RemoteEntry& entry)
{
    return entry.IsFolder() || entry.IsParent();
}

} // namespace

void RemoteList::SetRows(RemoteEntries rows)
{
    beginResetModel();
    Rows_ = std::move(rows);
    endResetModel();
    // The new rows come in an order of their own, which a mark left from an earlier sort would
    // misstate.
    ClearSortMark();
}

RemoteEntries RemoteList::EntriesAt(const std::vector<int>& rows) const
{
    RemoteEntries entries;
    entries.reserve(rows.size());
    for (const int row : rows)
        entries.push_back(Rows_.at(row));
    return entries;
}

int RemoteList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

QVariant RemoteList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const RemoteEntry& entry = Rows_[index.row()];
    const bool isSize = index.column() == SizeColumn;
    switch (role) {
    case Qt::DisplayRole:
        // The blanks around a size are cut for display only; SortRows builds its key from the
        // untrimmed text.
        return ToDisplay(isSize ? Trim(entry.SizeText) : ColumnText(entry, index.column()));
    case Qt::TextAlignmentRole:
        return isSize ? int(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case IsFolderRole:
        return HasFolderIcon(entry);
    default:
        return {};
    }
}

QVariant RemoteList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == SizeColumn && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return FileTable::headerData(section, orientation, role);
}

void RemoteList::SortRows(int column, bool ascending)
{
    const auto keyOf = [column](const RemoteEntry& entry) {
        const QString text = ToDisplay(ColumnText(entry, column));
        return column == DateColumn ? DateSortKey(text) : text;
    };
    const auto folders = Rows_.begin() + (Rows_.front().IsParent() ? 1 : 0);
    // Finds the border between folders and files but does not create it: the rows must already
    // have their folders first, or a folder behind a file would be sorted among the files. Sorting
    // "..", b/, a/, z, c by ascending name gives "..", a/, b/, c, z; descending order also leaves
    // the folders in front.
    const auto files = std::find_if_not(folders, Rows_.end(), HasFolderIcon);
    SortListRange(folders, files, ascending, keyOf);
    SortListRange(files, Rows_.end(), ascending, keyOf);
}

bool HoldsRealEntries(const RemoteEntries& selection)
{
    // False for an empty selection as well as for one that holds just the parent row.
    return std::any_of(selection.begin(), selection.end(), [](const RemoteEntry& entry) { return !entry.IsParent(); });
}
