#include "app/FileListView.h"

#include "core/FileTable.h"
#include "platform/Bytes.h"
#include "platform/gui/Icons.h"
#include "platform/gui/ShellExt.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

constexpr QSize SmallIcon(16, 16);
constexpr QSize LargeIcon(32, 32);

bool IsStepKey(const QKeyEvent& press)
{
    return press.modifiers() == Qt::NoModifier &&
           (press.key() == Qt::Key_Home || press.key() == Qt::Key_Up || press.key() == Qt::Key_Down);
}

/// Looks an icon up only when its row is painted, and gives all cells of the icon styles one size, so that the
/// views need not measure every name.
class FileDelegate : public QStyledItemDelegate
{
public:
    FileDelegate(TShellExt& icons, QObject* owner) : QStyledItemDelegate(owner), FileIcons(icons) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* list = qobject_cast<const QListView*>(option.widget);
        return list ? list->gridSize() : QStyledItemDelegate::sizeHint(option, index) + QSize(0, 2);
    }

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->displayAlignment & Qt::AlignRight)
            option->text += QString(2, QChar::Nbsp); // or a size would run into the date beside it
        if (index.column() != 0)
            return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon =
            index.data(FileTable::IsFolderRole).toBool() ? Folder : FileIcons.GetFileIcon(ToBytes(option->text));
    }

    TShellExt& FileIcons;
    const QIcon Folder = LoadIcon(Icon::Folder);
};

} // namespace

FileListView::FileListView(QWidget* parent) : QStackedWidget(parent), Details(new QTreeView), Icons(new QListView)
{
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{Details, Icons}) {
        addWidget(view);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, &FileListView::OpenRequested);
    }
    Details->setRootIsDecorated(false);
    Details->setUniformRowHeights(true);
    Details->setAllColumnsShowFocus(true);
    Details->setIconSize(SmallIcon);
    Details->setTextElideMode(Qt::ElideMiddle); // names and paths differ most at their ends
    Icons->setUniformItemSizes(true);
    SetViewStyle(ViewStyle::Details);
}

void FileListView::SetUp(FileTable& table, TShellExt& icons, std::initializer_list<int> columnWidths)
{
    auto* delegate = new FileDelegate(icons, this);
    Details->setItemDelegate(delegate);
    Icons->setItemDelegate(delegate);
    Details->setModel(&table);
    Icons->setModel(&table);
    Icons->setSelectionModel(Details->selectionModel());

    QHeaderView* header = Details->header();
    for (int column = 0; const int width : columnWidths)
        header->resizeSection(column++, width * fontMetrics().averageCharWidth());
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(SortedColumn, SortedOrder);

    // The header flips its mark at every click, also one that sorts nothing.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        header->setSortIndicator(SortedColumn, SortedOrder);
        emit ColumnClicked(column);
    });
    connect(&table, &FileTable::SortMarkChanged, this, [this, header](int column, bool ascending) {
        SortedColumn = column;
        SortedOrder = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        header->setSortIndicator(SortedColumn, SortedOrder);
    });

    connect(Details->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileListView::UpdateSelection);
    connect(&table, &FileTable::modelReset, this, &FileListView::UpdateSelection);
    connect(&table, &FileTable::rowsRemoved, this, &FileListView::UpdateSelection);
    // A sort leaves the selection on its rows and puts other entries into them, without a word from the selection.
    connect(&table, &FileTable::dataChanged, this, &FileListView::UpdateSelection);
}

void FileListView::SetViewStyle(ViewStyle style)
{
    if (style != ViewStyle::Details) {
        const bool large = style == ViewStyle::LargeIcons;
        const int character = fontMetrics().averageCharWidth();
        const int line = fontMetrics().height();
        Icons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
        Icons->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
        Icons->setMovement(QListView::Static);
        Icons->setResizeMode(QListView::Adjust);
        Icons->setWrapping(true);
        Icons->setWordWrap(large);
        Icons->setTextElideMode(large ? Qt::ElideRight : Qt::ElideMiddle);
        Icons->setIconSize(large ? LargeIcon : SmallIcon);
        Icons->setGridSize(large ? QSize(15 * character, LargeIcon.height() + 2 * line + 10)
                                 : QSize(24 * character, std::max(line, SmallIcon.height()) + 4));
    }
    setCurrentWidget(style == ViewStyle::Details ? static_cast<QWidget*>(Details) : Icons);
    setFocusProxy(currentWidget());
}

QAbstractItemView& FileListView::View() const
{
    return *static_cast<QAbstractItemView*>(currentWidget());
}

bool FileListView::HasFocus() const
{
    // Not QWidget::hasFocus: that is false while a menu is open.
    return window()->focusWidget() == currentWidget();
}

bool FileListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QStackedWidget::eventFilter(watched, event);
    const auto& press = static_cast<const QKeyEvent&>(*event);
    if (press.key() == Qt::Key_Return || press.key() == Qt::Key_Enter)
        emit OpenRequested();
    else if (press.key() == Qt::Key_Delete) // a typed character, a full stop too, only looks for a row
        emit DeleteRequested();
    else if (IsStepKey(press) && Selected.empty() && View().currentIndex().row() == 0)
        View().setCurrentIndex(View().currentIndex()); // the focus came to the first row without selecting it
    else
        return false;
    return true;
}

void FileListView::UpdateSelection()
{
    Selected.clear();
    for (const QItemSelectionRange& range : Details->selectionModel()->selection()) {
        for (int row = range.top(); range.isValid() && row <= range.bottom(); ++row)
            Selected.push_back(row);
    }
    std::sort(Selected.begin(), Selected.end());
    Selected.erase(std::unique(Selected.begin(), Selected.end()), Selected.end());
    emit SelectionChanged();
}
