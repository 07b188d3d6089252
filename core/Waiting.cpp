#include "core/Waiting.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <atomic>
#include <thread>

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

std::optional<bool> AwaitOnThread(const std::function<bool(std::stop_token)>& work,
                                  const std::function<bool()>& cutShort)
{
    std::atomic<bool> done = false;
    bool result = false;
    std::jthread worker([&](const std::stop_token& stop) {
        result = work(stop);
        done.store(true, std::memory_order_release);
    });
    const auto isDone = [&done] { return done.load(std::memory_order_acquire); };
    if (!ProcessEventsUntil([&] { return isDone() || cutShort(); }) || !isDone()) {
        worker.request_stop();
        return std::nullopt;
    }
    worker.join();
    return result;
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
