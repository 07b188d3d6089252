#pragma once

#include <QEventLoop>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

/// Sleeps in the event loop until the condition holds. False when the application ends first.
bool ProcessEventsUntil(const std::function<bool()>& condition);

/// Sleeps in the event loop for that long, or until `cutShort` holds.
void Delay(std::chrono::milliseconds time, const std::function<bool()>& cutShort);

/// Runs the work on a thread of its own while the event loop sleeps, for work on files that would hold the window up.
/// Nothing where `cutShort` holds first or the application ends: the work is then asked to stop, and waited for.
std::optional<bool> AwaitOnThread(const std::function<bool(std::stop_token)>& work,
                                  const std::function<bool()>& cutShort);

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
