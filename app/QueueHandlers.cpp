/*
 * Turns the queue's menu commands, clipboard pastes and drops into calls on QueueTools, Queue and
 * UploadEngine. Removing entries and changing their relative folders go by the rows selected in
 * ListBox1, while pasted and dropped paths first pass through LocalPaths, which keeps their raw
 * bytes. The menus of saved queues are built from the stored names and are rebuilt after a save or
 * a deletion. Sorting first asks MaySort, which also serves the remote list.
 */
#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "app/StatusDisplay.h"
#include "components/KReg.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "core/UploadEngine.h"
#include "platform/gui/FileBoxes.h"
#include "ui_Unit1.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

namespace {

constexpr int MostRowsToSort = 1000;

/// The hourglass, for as long as the object lives.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Runs on every way out of the scope, exceptions included, so the hourglass cannot stay
    // behind.
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

/// The local files of a drop or of the clipboard, byte for byte.
std::vector<std::string> LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    for (const QUrl& url : data ? data->urls() : QList<QUrl>()) {
        if (!url.isLocalFile())
            continue;
        // Decoded as bytes, not as text: "%E4.txt" becomes the single byte E4 and ".txt", which is
        // not valid UTF-8 and would be lost in a QString.
        std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        // Some file managers end a folder in a slash, which to the queue would mean "without its own name".
        if (path.size() > 1 && path.ends_with('/'))
            path.pop_back();
        paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace

void TForm1::Upload1Click()
{
    UploadEngine::Upload(Link, Queue);
}

void TForm1::Allemarkieren1Click()
{
    Controls->ListBox1->View().selectAll();
}

void TForm1::Dateilschen1Click()
{
    QueueTools.AskAndRemove(Controls->ListBox1->SelectedRows());
}

void TForm1::RelativenPfadndern1Click()
{
    QueueTools.AskAndExchangeRelativeFolder(Controls->ListBox1->SelectedRows());
}

void TForm1::RelativenPfadteilweiseersetzen1Click()
{
    QueueTools.AskAndReplaceInRelativeFolder(Controls->ListBox1->SelectedRows());
}

void TForm1::Lschen2Click()
{
    QueueTools.AskAndClear();
}

void TForm1::Dateieneinfgen1Click()
{
    const auto files = OpenFilesBox(
        this, {Lang.LangText(Text::AddFilesTitle), Settings.Pop("InitDirQueue"), Lang.LangText(Text::AllFilesFilter)});
    if (files.empty())
        return;
    const WaitCursor wait;
    QueueTools.AddPaths(files);
    // Remembered only once files were chosen and added, so a box without a choice leaves the old
    // folder stored.
    Settings.Push("InitDirQueue", FolderPart(files.front()));
}

void TForm1::Ordnerhinzufgen1Click()
{
    const std::string folder =
        BrowseForFolder(Settings.Pop("LastQueueFolder"), Lang.LangText(Text::AddFolderTitle), this);
    if (folder.empty())
        return;
    const WaitCursor wait;
    QueueTools.AddPaths({folder});
    Settings.Push("LastQueueFolder", folder);
}

void TForm1::AusZwischenablage2Click()
{
    const auto paths = LocalPaths(QGuiApplication::clipboard()->mimeData());
    if (paths.empty())
        return;
    // Cleared only when the clipboard holds local files, so that a paste of nothing leaves the log
    // alone.
    Link.Logbook.Clear();
    QueueTools.AddPaths(paths);
}

void TForm1::QueueSpeichern1Click()
{
    QueueTools.AskAndSave();
    BuildSavedQueueMenus();
}

void TForm1::QueueLoadItemClick(const std::string& storedName)
{
    QueueTools.LoadSaved(storedName);
}

void TForm1::QueueDeleteItemClick(const std::string& storedName)
{
    QueueCommands::DeleteSaved(storedName);
    BuildSavedQueueMenus();
}

void TForm1::BuildSavedQueueMenus()
{
    const Ui::Form1& ui = *Controls;
    const std::vector<std::string> names = QueueCommands::SavedQueueNames();
    for (QMenu* menu : {ui.QueueLaden1, ui.QueueLschen1, ui.QueueLaden2, ui.QueueLschen2}) {
        const bool loads = menu == ui.QueueLaden1 || menu == ui.QueueLaden2;
        menu->clear();
        for (const std::string& name : names) {
            // A lone "&" would mark a shortcut letter in a menu, so "A&B" goes in as "A&&B". The
            // command keeps the stored name unchanged.
            Bind({menu->addAction(ToDisplay(name).replace("&", "&&"))}, Icon::SavedQueue,
                 [this, loads, name] { loads ? QueueLoadItemClick(name) : QueueDeleteItemClick(name); });
        }
    }
}

void TForm1::ListBox1Change()
{
    Status->ShowQueueCount();
}

void TForm1::ListBox1ColumnClick(int column)
{
    if (MaySort(Queue, Text::QueueSortLimit))
        Queue.SortByHeaderClick(column);
}

void TForm1::SortQueue(int column)
{
    if (MaySort(Queue, column == UploadQueue::NameColumn ? Text::QueueSortLimit : Text::QueuePathSortLimit))
        Queue.Sort(column, Controls->Aufsteigend1->isChecked());
}

bool TForm1::MaySort(const FileTable& table, Text refusal)
{
    // 1000 rows are still sorted; from 1001 on the user gets the refusal and the order stays.
    if (table.rowCount() <= MostRowsToSort)
        return true;
    Forms.Tell({Lang.LangText(refusal), BoxIcon::Error, BoxButtons::Ok, ProductName});
    return false;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    event->setAccepted(!LocalPaths(event->mimeData()).empty());
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    // Always a copy: after a move, the source would delete its files.
    event->setDropAction(Qt::CopyAction);
    // The queue list only: the log beside it shares its panel.
    const QWidget* target = Controls->ListBox1;
    // Checked again, as Qt does not take over the copy action when the source does not offer it.
    // The position is in the window's coordinates and is mapped to the list's.
    event->setAccepted(event->dropAction() == Qt::CopyAction &&
                       target->rect().contains(target->mapFrom(this, event->position().toPoint())));
}

void TForm1::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The paths are read at once, since the event's data is gone after the return, but added in a
    // later turn of the event loop, so the source of the drop need not wait while the queue fills.
    QTimer::singleShot(0, this, [this, paths = LocalPaths(event->mimeData())] { QueueTools.AddDroppedPaths(paths); });
}

void TForm1::ClipboardChanged()
{
    ClipboardHoldsFiles = !LocalPaths(QGuiApplication::clipboard()->mimeData()).empty();
}
