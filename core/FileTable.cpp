#include "core/FileTable.h"

#include <numeric>

void FileTable::SetCaptions(const QStringList& captions)
{
    Captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

void FileTable::Sort(int column, bool ascending)
{
    if (rowCount() == 0)
        return;
    SortRows(column, ascending);
    emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
    emit SortMarkChanged(column, ascending);
}

void FileTable::SortByHeaderClick(int column)
{
    if (rowCount() == 0)
        return;
    const bool ascending = column != ColumnClickedAscending;
    ColumnClickedAscending = ascending ? column : NoColumn;
    Sort(column, ascending);
}

QVariant FileTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal && role == Qt::DisplayRole ? Captions.value(section) : QVariant();
}

Qt::ItemFlags FileTable::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

std::vector<int> FileTable::SortKeyStrings(const QStringList& keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    return order;
}
