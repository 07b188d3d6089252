#include "ftp/Ftpcli.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

constexpr int TickMilliseconds = 100;
constexpr std::int64_t LongestTick = 500; // a longer one means that a handler or a dialog held the wait up

} // namespace

bool TFtpClient::Abort()
{
    AbortSession();
    return true;
}

bool TFtpClient::RunBlocking(StartOperation start)
{
    TimedOut_ = false;
    try {
        const auto request = StartRequest(start);
        if (!request)
            return false;
        return request->Ended ? request->Error == 0 : WaitForRequest();
    } catch (const std::exception&) {
        return false;
    }
}

bool TFtpClient::WaitForRequest()
{
    const auto request = LatestRequest();
    if (request->Ended)
        return request->Error == 0;
    if (!SleepUntilEnded(*request)) {
        TimedOut_ = true;
        AbortWith("426 Timeout");
    }
    DeliverRequestDone();
    // A handler may have started the next request without waiting for it; the caller is owed a client that is ready.
    if (const auto latest = LatestRequest(); latest != request && !latest->Ended)
        WaitForRequest();
    return request->Ended && request->Error == 0;
}

// False when the time is up or the application is quitting.
bool TFtpClient::SleepUntilEnded(const RequestStatus& request)
{
    QEventLoop loop;
    QTimer tick;
    bool ticked = false;
    connect(this, &TFtpClient::RequestEnded, &loop, &QEventLoop::quit);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        ticked = true;
        loop.quit();
    });
    tick.start(TickMilliseconds);

    std::int64_t silence = 0;
    std::int64_t backlog = 0;
    while (Timeout <= 0 || silence <= Timeout * std::int64_t{1000}) {
        const std::int64_t start = GetTickCount();
        ticked = BlockMoved = false;
        QCoreApplication::sendPostedEvents(qApp, QEvent::Quit); // exec() would drop it
        if (!request.Ended)
            loop.exec(MultiThreaded ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
        if (request.Ended)
            return true;
        if (!ticked)
            return false; // only QCoreApplication::exit() ends the loop otherwise, and keeps it from starting

        // The end of an upload still moves after its last block.
        const std::int64_t backlogBefore = std::exchange(backlog, UploadBacklog());
        silence = BlockMoved || backlog != backlogBefore ? 0 : silence + std::min(GetTickCount() - start, LongestTick);
    }
    return false;
}

bool TFtpClient::CheckProgress()
{
    const bool goOn = TCustomFtpCli::CheckProgress();
    BlockMoved = true;
    return goOn;
}
