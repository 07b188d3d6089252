#include "core/Waiting.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

constexpr int LookIntervalMs = 10;

} // namespace

bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(LookIntervalMs);
    // Asked out here, never inside a handler that is halfway through changing the answer.
    while (!condition()) {
        if (loop.exec() < 0)
            return false;
    }
    return true;
}

void Delay(std::chrono::milliseconds time, const std::function<bool()>& cutShort)
{
    const QDeadlineTimer end(time);
    ProcessEventsUntil([&] { return end.hasExpired() || cutShort(); });
}

Pacer::Pacer(QEventLoop::ProcessEventsFlags events, std::chrono::milliseconds interval)
    : Events(events), IntervalMs(interval.count()), LastTurn(GetTickCount())
{}

bool Pacer::IsDue() const
{
    return GetTickCount() - LastTurn >= IntervalMs;
}

void Pacer::YieldIfDue()
{
    if (!IsDue())
        return;
    QCoreApplication::processEvents(Events);
    LastTurn = GetTickCount();
}
