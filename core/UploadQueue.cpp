#include "core/UploadQueue.h"

#include "core/LocalFiles.h"
#include "platform/Bytes.h"

#include <unordered_set>

namespace {

constexpr int DropIntervalMs = 100;

/// With more gaps than this, one reset is cheaper for the views than a removal for each.
constexpr int MostSeparateRemovals = 32;

const std::string& ColumnText(const QueueEntry& entry, int column)
{
    switch (column) {
    case UploadQueue::LocalFolderColumn:
        return entry.LocalFolder;
    case UploadQueue::RelativeFolderColumn:
        return entry.RelativeFolder;
    default:
        return entry.FileName;
    }
}

} // namespace

QueueEntry QueueEntry::ForPath(const std::string& fullPath, std::string relativeFolder)
{
    return {NamePart(fullPath), FolderPart(fullPath), std::move(relativeFolder)};
}

UploadQueue::UploadQueue() : FileTable(ColumnCount)
{
    DropTimer.setSingleShot(true);
    DropTimer.setInterval(DropIntervalMs);
    connect(&DropTimer, &QTimer::timeout, this, &UploadQueue::DropFinishedRows);
}

std::vector<QueueEntry> UploadQueue::Entries() const
{
    std::vector<QueueEntry> entries;
    for (const Row& row : Rows) {
        if (row.Progress != Stage::Finished)
            entries.push_back(row.Entry);
    }
    return entries;
}

std::vector<UploadQueue::Id> UploadQueue::IdsAt(const std::vector<int>& rows) const
{
    std::vector<Id> ids;
    for (const int row : rows)
        ids.push_back(Rows.at(row).Key);
    return ids;
}

std::vector<UploadQueue::Id> UploadQueue::AllIds() const
{
    std::vector<Id> ids;
    for (const Row& row : Rows)
        ids.push_back(row.Key);
    return ids;
}

void UploadQueue::AppendQueueEntries(std::vector<QueueEntry> entries)
{
    if (entries.empty())
        return;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(entries.size()) - 1);
    for (QueueEntry& entry : entries)
        Rows.push_back({{NextId++, std::move(entry)}});
    endInsertRows();
    ClearSortMark();
}

void UploadQueue::Remove(const std::vector<Id>& ids)
{
    const std::unordered_set<Id> chosen(ids.begin(), ids.end());
    for (Row& row : Rows) {
        if (chosen.contains(row.Key))
            Advance(row, Stage::Finished);
    }
    DropFinishedRows();
}

void UploadQueue::Clear()
{
    Remove(AllIds());
}

void UploadQueue::ChangeRelativeFolders(const std::vector<Id>& ids,
                                        const std::function<std::string(const std::string&)>& change)
{
    if (Rows.empty())
        return;
    const std::unordered_set<Id> chosen(ids.begin(), ids.end());
    for (Row& row : Rows) {
        if (chosen.contains(row.Key))
            row.Entry.RelativeFolder = change(row.Entry.RelativeFolder);
    }
    emit dataChanged(index(0, RelativeFolderColumn), index(rowCount() - 1, RelativeFolderColumn));
}

std::optional<UploadQueue::Item> UploadQueue::NextWaiting() const
{
    for (const Row& row : Rows) {
        if (row.Progress == Stage::Waiting)
            return row;
    }
    return std::nullopt;
}

void UploadQueue::Finish(Id id)
{
    Advance(id, Stage::Finished);
    if (!DropTimer.isActive())
        DropTimer.start();
}

void UploadQueue::SetAside(Id id)
{
    Advance(id, Stage::SetAside);
}

void UploadQueue::EndRun()
{
    DropFinishedRows();
    for (Row& row : Rows)
        row.Progress = Stage::Waiting;
}

int UploadQueue::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

QVariant UploadQueue::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return ToDisplay(ColumnText(Rows[index.row()].Entry, index.column()));
}

void UploadQueue::SortRows(int column, bool ascending)
{
    SortListRange(Rows.begin(), Rows.end(), ascending,
                  [column](const Row& row) { return ToDisplay(ColumnText(row.Entry, column)); });
}

void UploadQueue::Advance(Row& row, Stage stage)
{
    if (row.Progress == Stage::Finished)
        return;
    row.Progress = stage;
    if (stage == Stage::Finished)
        ++FinishedRows;
}

void UploadQueue::Advance(Id id, Stage stage)
{
    const auto row = std::find_if(Rows.begin(), Rows.end(), [id](const Row& other) { return other.Key == id; });
    if (row != Rows.end())
        Advance(*row, stage);
}

void UploadQueue::DropFinishedRows()
{
    const auto isFinished = [](const Row& row) { return row.Progress == Stage::Finished; };
    for (int removals = 0; FinishedRows > 0 && removals < MostSeparateRemovals; ++removals) {
        const auto first = std::find_if(Rows.begin(), Rows.end(), isFinished);
        const auto last = std::find_if_not(first, Rows.end(), isFinished);
        beginRemoveRows({}, static_cast<int>(first - Rows.begin()), static_cast<int>(last - Rows.begin()) - 1);
        FinishedRows -= static_cast<int>(last - first);
        Rows.erase(first, last);
        endRemoveRows();
    }
    if (FinishedRows > 0) {
        beginResetModel();
        std::erase_if(Rows, isFinished);
        FinishedRows = 0;
        endResetModel();
    }
}
