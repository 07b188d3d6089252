/*
 * Fills the panels of the status bar from the session, the queue and the remote list, driven by
 * two timers and by calls from outside. The 100 ms tick shows the log and the gauge and renews the
 * progress title, and the one-second tick shows the time left and the speed. ShowState puts the
 * latest title into the window's caption. CountsOf and SelectionHeldBack decide whether the counts
 * panel tells of the queue or of the remote selection.
 */
#include "app/StatusDisplay.h"

#include "app/FileListView.h"
#include "app/LogView.h"
#include "components/gui/KStatus.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "core/UploadQueue.h"
#include "platform/Bytes.h"

#include <QProgressBar>

using namespace std::chrono_literals;

namespace {

/// Each panel's least width, and the text that it must show whole in any font.
constexpr std::pair<int, const char*> PanelSizes[] = {{200, ""}, {80, "Disconnected"}, {90, "Rename File/Directory"},
                                                      {150, ""}, {50, "00:00:00"},     {70, "888888.8 KB/s"},
                                                      {50, ""}};
constexpr int PanelPadding = 10;

} // namespace

StatusDisplay::StatusDisplay(TKStatus& bar, LogView& logView, Session& session, const UploadQueue& queue,
                             const FileListView& remoteList)
    : Bar(bar), Memo1(logView), Link(session), Queue(queue), RemoteList(remoteList), CGauge1(new QProgressBar)
{
    // The panels are added in the order of the Panel enum, whose values serve as their indexes. A
    // text measuring 85 pixels makes the least width of 80 grow to 95.
    for (const auto& [width, longestText] : PanelSizes)
        Bar.AddPanel(std::max(width, Bar.fontMetrics().horizontalAdvance(longestText) + PanelPadding));
    CGauge1->setObjectName("CGauge1");
    CGauge1->setValue(0);
    Bar.PlaceControl(GaugePanel, CGauge1);
    Memo1.SetLog(Link.Logbook);

    connect(&ProgressTimer, &QTimer::timeout, this, &StatusDisplay::ShowProgressAndLog);
    connect(&Timer2, &QTimer::timeout, this, &StatusDisplay::Timer2Timer);
    ProgressTimer.start(100ms);
    Timer2.setTimerType(Qt::PreciseTimer); // the speed is the bytes between two ticks
    Timer2.start(1s);
}

void StatusDisplay::ShowState()
{
    // A selection that was emptied during a transfer is shown now that the transfer is over.
    if (SelectionHeldBack && !Link.State.IsTransferring())
        ShowRemoteSelection();
    Bar.SetPanelText(ConnectionPanel, Link.State.Connected ? "Connected" : "Disconnected");
    Bar.SetPanelText(OperationPanel, NameOf(Link.State.ShownOp()));
    const bool withProgress = HasProgress() && !ProgressTitle.isEmpty();
    Bar.window()->setWindowTitle(withProgress ? MsgTitle + (" - " + ProgressTitle) : MsgTitle);
}

void StatusDisplay::ShowQueueCount()
{
    CountsOf = Counted::Queue;
    SelectionHeldBack = false;
    Bar.SetPanelText(CountsPanel, QString::number(Queue.Count()) + Link.Lang.LangText(Text::FilesInQueue));
}

void StatusDisplay::ShowRemoteSelection()
{
    const std::vector<int>& rows = RemoteList.SelectedRows();
    // The listings of a walk would make the panel flicker.
    SelectionHeldBack = rows.empty() && CountsOf == Counted::RemoteSelection && Link.State.IsTransferring();
    if (rows.empty() && (CountsOf == Counted::Queue || SelectionHeldBack))
        return;
    CountsOf = Counted::RemoteSelection;
    std::int64_t bytes = 0;
    for (const int row : rows) {
        // Folders count as objects but add no bytes, and neither does a file of unknown size: a
        // folder, a file of 100 bytes and one of unknown size give 3 objects and 100 bytes.
        if (const RemoteEntry& entry = Link.Folder.List.Rows()[row]; !entry.IsFolder())
            bytes = AddSizes(bytes, entry.Size().value_or(0));
    }
    Bar.SetPanelText(CountsPanel, QString::number(rows.size()) + Link.Lang.LangText(Text::ObjectsSelected) + "  ( " +
                                      ToDisplay(FormatSize(bytes)) + " )");
}

bool StatusDisplay::HasProgress() const
{
    return Link.State.IsTransferring() && Link.Progress.HasFigures();
}

void StatusDisplay::ShowProgressAndLog()
{
    Memo1.ShowNewLines();
    Bar.SetPanelText(LastLinePanel, ToDisplay(Link.Logbook.LastShown()));
    CGauge1->setValue(HasProgress() ? Link.Progress.GaugePosition() : 0);
    ProgressTitle = HasProgress() ? Link.Progress.Title(Link.Lang) : QString();
    if (HasProgress()) {
        // While there are figures, each tick gives the counts panel back to the queue, and so ends
        // a held-back selection too.
        ShowQueueCount();
    } else {
        Bar.SetPanelText(TimeLeftPanel, {});
        Bar.SetPanelText(SpeedPanel, {});
    }
}

void StatusDisplay::Timer2Timer()
{
    // Leaves the panels as they are; the faster tick has emptied them by then or does so next.
    if (!HasProgress())
        return;
    Bar.SetPanelText(TimeLeftPanel, ToDisplay(Link.Progress.TimeLeft()));
    Bar.SetPanelText(SpeedPanel, ToDisplay(Link.Progress.TakeSpeed()));
}
