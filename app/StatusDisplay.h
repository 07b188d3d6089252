#pragma once

#include <QTimer>

class FileListView;
class LogView;
class QProgressBar;
class TKStatus;
class UploadQueue;
struct Session;

/// Keeps the status bar, the window's title and the log view up to date, at the pace of a reader rather than that
/// of the transfer.
class StatusDisplay : public QObject
{
public:
    enum Panel { CountsPanel, ConnectionPanel, OperationPanel, GaugePanel, TimeLeftPanel, SpeedPanel, LastLinePanel };

    StatusDisplay(TKStatus& bar, LogView& logView, Session& session, const UploadQueue& queue,
                  const FileListView& remoteList);

    /// The connection, the operation and the title.
    void ShowState();

    /// These two share a panel, which shows whichever came last, as it is now. A listing that selects nothing does
    /// not take the panel from the queue's count.
    void ShowQueueCount();
    void ShowRemoteSelection();

private:
    bool HasProgress() const;
    void ShowProgressAndLog();
    void Timer2Timer();

    TKStatus& Bar;
    LogView& Memo1;
    Session& Link;
    const UploadQueue& Queue;
    const FileListView& RemoteList;
    /// The list that the counts panel tells of.
    enum class Counted { Nothing, Queue, RemoteSelection } CountsOf = Counted::Nothing;
    /// The listings of a transfer are not shown in the counts panel, which is brought up to date when it ends.
    bool SelectionHeldBack = false;
    QProgressBar* CGauge1;
    QString ProgressTitle;
    QTimer ProgressTimer;
    QTimer Timer2;
};
