#pragma once

#include <QEventLoop>

#include <chrono>
#include <cstdint>
#include <functional>

/// Sleeps in the event loop until the condition holds. False when the application ends first.
bool ProcessEventsUntil(const std::function<bool()>& condition);

/// Sleeps in the event loop for that long, or until `cutShort` holds.
void Delay(std::chrono::milliseconds time, const std::function<bool()>& cutShort);

/// Keeps the window alive during a long loop without paying for the event loop at every item.
class Pacer
{
public:
    /// Short enough that the window never seems to hang.
    static constexpr std::chrono::milliseconds TurnInterval{20};

    /// With ExcludeUserInputEvents, no command can start inside the loop and hold it up. An interval of zero lets the
    /// event loop in at every chance.
    explicit Pacer(QEventLoop::ProcessEventsFlags events = QEventLoop::AllEvents,
                   std::chrono::milliseconds interval = TurnInterval);

    /// Whether the event loop has waited long enough for its turn.
    bool IsDue() const;

    void YieldIfDue();

private:
    const QEventLoop::ProcessEventsFlags Events;
    const std::int64_t IntervalMs;
    std::int64_t LastTurn;
};
