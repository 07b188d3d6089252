#pragma once

#include <QTimer>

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

    StatusDisplay(TKStatus& bar, LogView& logView, Session& session, const UploadQueue& queue);

    /// The connection, the operation and the title.
    void ShowState();

    /// These two share a panel, which shows whichever came last.
    void ShowQueueCount();
    void ShowRemoteSelection(const std::vector<int>& rows);

private:
    bool HasProgress() const;
    void ShowProgressAndLog();
    void Timer2Timer();

    TKStatus& Bar;
    LogView& Memo1;
    Session& Link;
    const UploadQueue& Queue;
    QProgressBar* CGauge1;
    QString ProgressTitle;
    QTimer ProgressTimer;
    QTimer Timer2;
};
