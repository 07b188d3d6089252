#include "platform/WSocket.h"

#include "platform/Clock.h"

#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

/// One socket's share of a turn of the event loop.
class TimeSlice
{
public:
    /// To be asked once per event. Reading the clock for each would cost as much as a small block does.
    bool UsedUp() { return ++Events % EventsPerReading == 0 && GetTickCount() >= End; }

private:
    static constexpr int Milliseconds = 4;
    static constexpr int EventsPerReading = 8;

    std::int64_t End = GetTickCount() + Milliseconds;
    int Events = 0;
};

} // namespace

int TWSocket::Receive(std::span<char> block)
{
    if (Link.Unread.empty()) {
        LastError_ = Link.End.value_or(WSAEWOULDBLOCK);
        return LastError_ ? -1 : 0;
    }
    const std::size_t count = Link.Unread.copy(block.data(), block.size());
    Link.Unread.remove_prefix(count);
    return static_cast<int>(count);
}

// False when there is neither data nor the end of the connection to report.
bool TWSocket::Fill()
{
    if (!Link.Unread.empty() || Link.End)
        return true;
    const ssize_t count = recv(Handle.Get(), Incoming.get(), BufferSize, 0);
    if (count > 0)
        Link.Unread = {Incoming.get(), static_cast<std::size_t>(count)};
    else if (count == 0)
        Link.End = 0;
    else if (errno == EWOULDBLOCK || errno == EINTR)
        return false;
    else
        Link.End = SocketErrorFromSystem(errno);
    return true;
}

void TWSocket::Deliver()
{
    TimeSlice slice;
    while (!Link.Paused && !slice.UsedUp() && Fill()) {
        const bool atEnd = Link.Unread.empty();
        if (!OnDataAvailable)
            Link.Unread = {};
        else if (!Fire(OnDataAvailable, 0))
            return;
        if (atEnd)
            return Finish(*Link.End == 0 && !Outgoing.empty() ? WSAECONNABORTED : *Link.End);
    }
    Watch();
}

void TWSocket::Send(std::string_view bytes)
{
    if (State_ != SocketState::Connected)
        return;
    Outgoing += bytes;
    if (OnDataSent)
        return RequestDataSent();
    Flush(); // a failure comes up again in Pump(), outside the caller
    Watch();
}

void TWSocket::RequestDataSent()
{
    Link.DataSentDue = State_ == SocketState::Connected;
    if (!Writable.isEnabled())
        Watch();
}

// Hands the system as much as it takes.
int TWSocket::Flush()
{
    if (Outgoing.empty())
        return 0;
    const ssize_t count = send(Handle.Get(), Outgoing.data(), Outgoing.size(), MSG_NOSIGNAL);
    if (count < 0)
        return errno == EWOULDBLOCK || errno == EINTR ? 0 : SocketErrorFromSystem(errno);
    Outgoing.erase(0, count);
    Link.Written += count;
    return 0;
}

void TWSocket::Pump()
{
    constexpr std::size_t largestBatch = 64 * 1024; // larger writes measured slower
    TimeSlice slice;
    bool goOn = !Link.Paused;
    while (goOn) {
        const auto batch = std::min<std::size_t>(Link.Allowance, largestBatch);
        while (goOn && Link.DataSentDue && Outgoing.size() < batch) {
            Link.DataSentDue = false;
            if (!Fire(OnDataSent, 0))
                return;
            goOn = !Link.Paused && !slice.UsedUp();
        }
        if (Link.DataSentDue)
            AdaptAllowance();
        if (const int error = Flush()) {
            if (Fire(OnDataSent, error))
                Finish(error);
            return;
        }
        goOn = goOn && Link.DataSentDue && Outgoing.empty();
    }
    State_ == SocketState::Closing&& Outgoing.empty() ? FinishSending() : Watch();
}

// Left alone, the system queues megabytes, which are minutes on a slow link: progress would run ahead and then stand
// still. So it and this socket each hold no more than about what the peer took in the last tenth of a second.
void TWSocket::AdaptAllowance()
{
    constexpr std::int64_t sampleMilliseconds = 100;
    constexpr std::int64_t largestAllowance = BufferSize;

    const std::int64_t now = GetTickCount();
    const std::int64_t elapsed = now - Link.SampleTick;
    if (elapsed < sampleMilliseconds && Link.Allowance == largestAllowance)
        return;
    const std::int64_t delivered = Link.Written + std::ssize(Outgoing) - Backlog();
    const std::int64_t recent = delivered - Link.SampleDelivered;
    std::int64_t allowance = std::max(Link.Allowance, recent / 2);
    if (elapsed >= sampleMilliseconds) {
        allowance = recent * sampleMilliseconds / elapsed;
        Link.SampleTick = now;
        Link.SampleDelivered = delivered;
    }
    Link.Allowance = std::clamp(allowance, SmallestAllowance, largestAllowance);
    SetOption(IPPROTO_TCP, TCP_NOTSENT_LOWAT, static_cast<int>(Link.Allowance));
}

void TWSocket::CloseWhenSent()
{
    if (!IsEstablished())
        return Close();
    State_ = SocketState::Closing;
    Link.DataSentDue = false;
    Link.Paused = false;
    Pump();
}

void TWSocket::FinishSending()
{
    const int error = shutdown(Handle.Get(), SHUT_WR) == 0 ? 0 : WSAECONNRESET;
    TDescriptor handle = Detach();
    Draining = std::move(handle);
    Fire(OnSessionClosed, error);
}

void TWSocket::AcknowledgeNow()
{
    SetOption(IPPROTO_TCP, TCP_QUICKACK, 1);
}

std::optional<int> TWSocket::SendBufferSize() const
{
    int bytes = 0;
    socklen_t size = sizeof bytes;
    if (getsockopt(Handle.Get(), SOL_SOCKET, SO_SNDBUF, &bytes, &size) != 0)
        return std::nullopt;
    return bytes;
}

std::int64_t TWSocket::Backlog() const
{
    int unacknowledged = 0;
    if (const TDescriptor& handle = Handle ? Handle : Draining)
        ioctl(handle.Get(), SIOCOUTQ, &unacknowledged);
    return std::ssize(Outgoing) + unacknowledged;
}
