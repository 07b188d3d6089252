/*
 * Keeps two splitter bars at a percentage of the window's outer size and carries that layout to
 * and from the settings. The constructor hooks both splitters: a resize or show places the bar
 * from its percentage, while a drag turns the limited position back into a new percentage. Sizes
 * are stored and compared with the nominal frame included, which comes off again before the window
 * is resized.
 */
#include "app/WindowLayout.h"

#include "components/KReg.h"
#include "core/Formats.h"

#include <QEvent>
#include <QScreen>
#include <QSplitter>

namespace {

/// Stored sizes include a frame. The real one is the window manager's business, so we count a nominal one.
constexpr QSize Frame(8, 46);
constexpr QSize SmallestOuterSize(745, 508);
constexpr int DefaultPercent = 50;

// These numbers are what "winst" holds, so their order is part of the stored format.
enum StoredState { Normal, Minimized, Maximized };

bool IsHorizontal(const QSplitter& splitter)
{
    return splitter.orientation() == Qt::Horizontal;
}

} // namespace

WindowLayout::WindowLayout(QWidget& window, QSplitter& queueAndLog, QSplitter& remoteAndQueue, const TKReg& settings)
    : Window(window), Settings(settings), QueueLogSplit{queueAndLog, 20, 40}, RemoteQueueSplit{remoteAndQueue, 150, 120}
{
    Window.setMinimumSize((SmallestOuterSize - Frame).expandedTo({Window.minimumSizeHint().width(), 0}));
    for (Bar* bar : {&QueueLogSplit, &RemoteQueueSplit}) {
        bar->Splitter.installEventFilter(this);
        connect(&bar->Splitter, &QSplitter::splitterMoved, this,
                [this, bar](int position) { BarDragged(*bar, position); });
    }
}

void WindowLayout::LoadWindowLayout()
{
    const auto stored = [this](const char* name) { return ParseInt(Settings.Pop(name)); };
    for (const auto& [name, bar] : {std::pair("s1", &QueueLogSplit), std::pair("s2", &RemoteQueueSplit)}) {
        const auto percent = stored(name);
        if (!percent)
            return;
        // A stored 0 gives 50 and a stored 130 gives 100.
        bar->Percent = *percent == 0 ? DefaultPercent : std::clamp(*percent, 1, 100);
    }

    const auto state = stored("winst");
    if (state == Minimized)
        Window.setWindowState(Qt::WindowMinimized);
    else if (state == Maximized)
        Window.setWindowState(Qt::WindowMaximized);
    const auto height = stored("h");
    if (!state || state == Maximized || !height)
        return;
    const QSize outer(stored("w").value_or(OuterSize().width()), *height);
    // Limited to the desktop first and to the smallest size last, so the latter wins. On a desktop
    // of 1920 x 1080 a stored 5000 x 300 becomes 1928 x 508, and 1920 x 462 without the frame.
    Window.resize(outer.boundedTo(Window.screen()->virtualSize() + Frame).expandedTo(SmallestOuterSize) - Frame);
}

void WindowLayout::SaveWindowLayout() const
{
    // Without an import the optional is empty and so unequal to any values, and the layout is
    // written.
    if (Values() != LayoutAtImport)
        Settings.PushAll(Values());
}

bool WindowLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Each splitter for itself: dragging the outer bar resizes the inner splitter, and must not be undone by that.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        FormResize(watched == &QueueLogSplit.Splitter ? QueueLogSplit : RemoteQueueSplit);
    return false;
}

void WindowLayout::FormResize(Bar& bar)
{
    // Percent stays as it is even when the limits move the bar, so a window made small and then
    // large again gets its old proportions back.
    Place(bar, Extent(bar) * bar.Percent / 100);
}

void WindowLayout::BarDragged(Bar& bar, int positionInSplitter)
{
    bar.Percent = Place(bar, Origin(bar) + positionInSplitter) * 100 / Extent(bar);
}

int WindowLayout::Place(Bar& bar, int position)
{
    // The lower limit is applied last and wins when the window is too small for both. With limits
    // of 20 and 40 and an extent of 508, 100 percent ends at 468.
    position = std::max(std::min(position, Extent(bar) - bar.Reserve), bar.Lowest);
    const int length = IsHorizontal(bar.Splitter) ? bar.Splitter.width() : bar.Splitter.height();
    const int first = position - Origin(bar);
    bar.Splitter.setSizes({first, length - first - bar.Splitter.handleWidth()});
    return position;
}

int WindowLayout::Extent(const Bar& bar) const
{
    return IsHorizontal(bar.Splitter) ? OuterSize().width() : OuterSize().height();
}

int WindowLayout::Origin(const Bar& bar) const
{
    const QPoint corner = bar.Splitter.mapTo(&Window, QPoint(0, 0));
    return IsHorizontal(bar.Splitter) ? corner.x() : corner.y();
}

QSize WindowLayout::OuterSize() const
{
    return Window.size() + Frame;
}

TRegistry::Values WindowLayout::Values() const
{
    const StoredState state = Window.isMinimized() ? Minimized : Window.isMaximized() ? Maximized : Normal;
    return {{"s1", std::to_string(QueueLogSplit.Percent)},
            {"s2", std::to_string(RemoteQueueSplit.Percent)},
            {"h", std::to_string(OuterSize().height())},
            {"w", std::to_string(OuterSize().width())},
            {"winst", std::to_string(state)}};
}
