#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <algorithm>
#include <vector>

/// What the remote list and the upload queue have in common: captions, and sorting by a column.
class FileTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// True for the rows that take the folder icon.
    static constexpr int IsFolderRole = Qt::UserRole;
    static constexpr int NoColumn = -1;

    void SetCaptions(const QStringList& captions);

    /// Rows with equal keys keep their order. Selection and focus stay with the positions.
    void Sort(int column, bool ascending);

    /// Ascending, unless the last header click sorted this very column ascending.
    void SortByHeaderClick(int column);

    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// `column` is NoColumn when rows have come in since the last sort.
    void SortMarkChanged(int column, bool ascending);

protected:
    explicit FileTable(int columns) : Columns(columns) {}

    virtual void SortRows(int column, bool ascending) = 0;
    void ClearSortMark() { emit SortMarkChanged(NoColumn, true); }

    /// Sorts the rows by the upper-cased texts that `keyOf` gives for them.
    template <typename Iterator, typename KeyOf>
    static void SortListRange(Iterator first, Iterator last, bool ascending, KeyOf keyOf)
    {
        std::vector rows(std::make_move_iterator(first), std::make_move_iterator(last));
        QStringList keys;
        keys.reserve(std::ssize(rows));
        for (const auto& row : rows)
            keys.append(keyOf(row).toUpper());
        for (const int source : SortKeyStrings(keys, ascending))
            *first++ = std::move(rows[source]);
    }

private:
    /// The keys' indexes in sorted order.
    static std::vector<int> SortKeyStrings(const QStringList& keys, bool ascending);

    const int Columns;
    QStringList Captions;
    int ColumnClickedAscending = NoColumn;
};
