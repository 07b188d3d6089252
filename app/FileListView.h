#pragma once

#include <QAbstractItemView>
#include <QStackedWidget>

#include <vector>

class FileTable;

class QListView;
class QTreeView;
class TShellExt;

/// Stored by its number.
enum class ViewStyle { LargeIcons, SmallIcons, List, Details };

/// A list of files in one of four styles, which share one selection.
class FileListView : public QStackedWidget
{
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

    /// The widths are in characters. The last column takes what is left.
    void SetUp(FileTable& table, TShellExt& icons, std::initializer_list<int> columnWidths);

    void SetViewStyle(ViewStyle style);

    /// The view that is showing.
    QAbstractItemView& View() const;

    /// In list order. Kept up to date, so asking costs nothing.
    const std::vector<int>& SelectedRows() const { return Selected; }

    bool HasFocus() const;

signals:
    /// The rows selected, or the entries that they show.
    void SelectionChanged();
    void ColumnClicked(int column);
    /// A double click or Enter.
    void OpenRequested();
    /// The Delete key.
    void DeleteRequested();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateSelection();

    QTreeView* Details;
    QListView* Icons;
    std::vector<int> Selected;
    int SortedColumn = -1;
    Qt::SortOrder SortedOrder = Qt::AscendingOrder;
};
