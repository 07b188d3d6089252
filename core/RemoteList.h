#pragma once

#include "core/FileTable.h"
#include "core/ListingParser.h"

using RemoteEntries = std::vector<RemoteEntry>;

/// The rows of the remote list: ".." on top, then the folders, then the files, however it is sorted.
class RemoteList : public FileTable
{
public:
    enum Column { NameColumn, SizeColumn, DateColumn, TimeColumn, AttributesColumn, ColumnCount };

    RemoteList() : FileTable(ColumnCount) {}

    const RemoteEntries& Rows() const { return Rows_; }
    void SetRows(RemoteEntries rows);

    /// Copies, which a command can keep while the list changes under it.
    RemoteEntries EntriesAt(const std::vector<int>& rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void SortRows(int column, bool ascending) override;

    RemoteEntries Rows_;
};

/// Whether there is more in the selection than the ".." row.
bool HoldsRealEntries(const RemoteEntries& selection);
