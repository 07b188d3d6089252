#pragma once

#include "core/FileTable.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// The relative folder of the files that go straight into the start folder.
inline constexpr char TopLevel[] = "\\";

struct QueueEntry {
    std::string FileName;
    /// Ends in a slash.
    std::string LocalFolder;
    /// On the server, below the folder in which the upload starts: "\" or "\a\b\".
    std::string RelativeFolder;

    static QueueEntry ForPath(const std::string& fullPath, std::string relativeFolder);
    std::string FullPath() const { return LocalFolder + FileName; }

    bool operator==(const QueueEntry&) const = default;
};

/// The files waiting for upload, in the order in which they will go. The user may sort, add and remove while an
/// upload runs, so whoever comes back to an entry later holds its id, never its row.
class UploadQueue : public FileTable
{
public:
    enum Column { NameColumn, LocalFolderColumn, RelativeFolderColumn, ColumnCount };
    using Id = std::uint64_t;

    struct Item {
        Id Key;
        QueueEntry Entry;
    };

    UploadQueue();

    /// Without the finished entries, whose rows may linger for a moment.
    int Count() const { return rowCount() - FinishedRows; }
    std::vector<QueueEntry> Entries() const;
    std::vector<Id> IdsAt(const std::vector<int>& rows) const;
    std::vector<Id> AllIds() const;

    void AppendQueueEntries(std::vector<QueueEntry> entries);
    void Remove(const std::vector<Id>& ids);
    void Clear();
    void ChangeRelativeFolders(const std::vector<Id>& ids,
                               const std::function<std::string(const std::string&)>& change);

    /// The topmost entry that the running upload has not dealt with.
    std::optional<Item> NextWaiting() const;

    /// Takes the entry out, if it is still there.
    void Finish(Id id);

    /// Leaves the entry in the queue, but passes it over until the run ends.
    void SetAside(Id id);
    void EndRun();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    enum class Stage { Waiting, SetAside, Finished };

    struct Row : Item {
        Stage Progress = Stage::Waiting;
    };

    void SortRows(int column, bool ascending) override;
    void Advance(Row& row, Stage stage);
    void Advance(Id id, Stage stage);
    void DropFinishedRows();

    std::vector<Row> Rows;
    Id NextId = 0;
    int FinishedRows = 0;
    /// Views lay out all rows anew for each removal, so finished rows go in batches.
    QTimer DropTimer;
};
