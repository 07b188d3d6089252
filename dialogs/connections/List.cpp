// The list of the connections manager: its two views, the selection, and picking by pointer or key.

#include "dialogs/connections/Unit2.h"

#include "ui_Unit2.h"

#include <QKeyEvent>

#include <array>

namespace {

constexpr std::array ColumnWidths = {150, 150, 200, 110, 90, 50};
constexpr int IconCellColumns = 17;
constexpr int IconCellLines = 3;

bool IsPickKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void TForm2::SetUpList()
{
    for (QAbstractItemView* view : std::array<QAbstractItemView*, 2>{Ui->IconView, Ui->ReportView}) {
        view->setModel(&Model);
        view->setSelectionModel(&Selection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::entered, this, &TForm2::TrackPointer);
        connect(view, &QAbstractItemView::viewportEntered, this, [this] { TrackPointer({}); });
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (Ui->Panel2->isHidden())
                Pick(index);
        });
        connect(view, &QAbstractItemView::doubleClicked, this, &TForm2::Pick);
    }
    for (int column = 0; const int width : ColumnWidths)
        Ui->ReportView->setColumnWidth(column++, width);
    Ui->IconView->setGridSize({IconCellColumns * fontMetrics().averageCharWidth(),
                               Ui->IconView->iconSize().height() + IconCellLines * fontMetrics().height()});

    connect(&Selection, &QItemSelectionModel::selectionChanged, this, &TForm2::ShowSelectedRow);
    connect(Ui->CheckBox1, &QCheckBox::toggled, this,
            [this](bool details) { Ui->ListView1->setCurrentWidget(details ? Ui->ReportPage : Ui->IconPage); });
}

QAbstractItemView* TForm2::CurrentView() const
{
    if (Ui->CheckBox1->isChecked())
        return Ui->ReportView;
    return Ui->IconView;
}

std::optional<int> TForm2::SelectedRow() const
{
    const QModelIndexList selected = Selection.selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional(selected.first().row());
}

void TForm2::SelectRow(int row)
{
    Selection.setCurrentIndex(Model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TForm2::TrackPointer(const QModelIndex& index)
{
    const bool isHot = HotTracking && index.isValid();
    QAbstractItemView* view = CurrentView();
    view->viewport()->setCursor(isHot ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (isHot) {
        // Scrolling a half-hidden row into view would put another one under the pointer.
        view->setAutoScroll(false);
        SelectRow(index.row());
        view->setAutoScroll(true);
    }
}

void TForm2::Pick(const QModelIndex& index)
{
    if (EditMode)
        return;
    SelectRow(index.row());
    Button1Click();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsPickKey(*event))
        return Dialog::eventFilter(watched, event);
    Button1Click();
    return true;
}
