#pragma once

#include "platform/Registry.h"

#include <QObject>

#include <optional>

class QSplitter;
class QWidget;
class TKReg;

/// The main window's size, state and two splitter positions. The positions are percentages of the window's outer
/// size, so that they scale with it.
class WindowLayout : public QObject
{
public:
    WindowLayout(QWidget& window, QSplitter& queueAndLog, QSplitter& remoteAndQueue, const TKReg& settings);

    /// Stops at the first value that is missing or no number.
    void LoadWindowLayout();
    void SaveWindowLayout() const;

    /// The stored layout was imported and is meant for the next start. It stays unless the user changes this one.
    void KeepStoredLayout() { LayoutAtImport = Values(); }

private:
    /// A splitter's bar, measured from the window's edge.
    struct Bar {
        QSplitter& Splitter;
        int Lowest;
        /// The least distance from the far edge.
        int Reserve;
        int Percent = 50;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormResize(Bar& bar);
    void BarDragged(Bar& bar, int positionInSplitter);

    /// Returns the position after limiting.
    int Place(Bar& bar, int position);
    int Extent(const Bar& bar) const;
    int Origin(const Bar& bar) const;
    QSize OuterSize() const;
    TRegistry::Values Values() const;

    QWidget& Window;
    const TKReg& Settings;
    Bar QueueLogSplit;
    Bar RemoteQueueSplit;
    std::optional<TRegistry::Values> LayoutAtImport;
};
