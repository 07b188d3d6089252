/*
 * Carries a TWSocket from opening to close: name lookup, direct or SOCKS connect, listen, accept
 * and teardown. An outgoing connection runs from Connect through ConnectTo and Attach into the
 * event loop, where HandleWritable leads to FinishConnecting, with SOCKS on to Negotiate, and at
 * last to Establish. State_ decides what a notification means, and Watch turns the notifiers on or
 * off to match it. Connections end in Detach, and the event that reports the end is fired after
 * it, because its handler may open the next connection at once.
 */
#include "platform/WSocket.h"

#include "platform/Bytes.h"

#include <QHostInfo>

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Fill() and Flush() rely on the descriptor itself being non-blocking; otherwise recv or send
// could stall the event loop.
constexpr int SocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int ListenQueue = 8;

std::uint16_t RequirePort(const std::string& text)
{
    const auto port = ParseServicePort(text);
    if (!port)
        throw ESocketException("Invalid port \"" + text + "\"");
    return *port;
}

} // namespace

TWSocket::TWSocket(QObject* owner) : TComponent(owner)
{
    NextTurn.setSingleShot(true);
    connect(&NextTurn, &QTimer::timeout, this, &TWSocket::HandleReadable);
    connect(&Readable, &QSocketNotifier::activated, this, &TWSocket::HandleReadable);
    connect(&Writable, &QSocketNotifier::activated, this, &TWSocket::HandleWritable);
}

void TWSocket::Lookup(const std::string& name)
{
    if (Trim(name).empty())
        throw ESocketException("DNS lookup: invalid host name.");
    Resolve(name, [this](int error, std::uint32_t address) {
        DnsResult_ = error ? "" : DottedAddress(address);
        Fire(OnLookupDone, error);
    });
}

void TWSocket::CancelLookup()
{
    ++LookupGeneration;
}

// The latest call wins: if lookup 1 is pending when lookup 2 starts, the late answer finds 1 != 2
// and is dropped. A dotted address calls `done` before this returns. A failed lookup has no
// addresses, so it ends as WSAHOST_NOT_FOUND, as does a name with only IPv6 ones.
void TWSocket::Resolve(const std::string& name, std::function<void(int, std::uint32_t)> done)
{
    const unsigned lookup = ++LookupGeneration;
    if (const auto address = ParseDottedAddress(Trim(name)))
        return done(0, *address);
    QHostInfo::lookupHost(ToDisplay(Trim(name)), this, [this, lookup, done](const QHostInfo& host) {
        if (lookup != LookupGeneration)
            return;
        for (const QHostAddress& address : host.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return done(0, address.toIPv4Address());
        }
        done(WSAHOST_NOT_FOUND, 0);
    });
}

Endpoint TWSocket::PrepareOpening()
{
    if (State_ != SocketState::Closed)
        throw ESocketException("Socket already in use");
    const auto address = ParseDottedAddress(Addr);
    if (!address)
        throw ESocketException("Invalid address \"" + Addr + "\"");
    Draining.Reset();
    return {*address, RequirePort(Port)};
}

void TWSocket::Connect()
{
    const Endpoint target = PrepareOpening();
    if (Socks.Server.empty())
        return ConnectTo(target);

    const std::uint16_t port = RequirePort(Socks.Port.empty() ? "1080" : Socks.Port);
    Handshake.emplace(Socks, target);
    // Comes after the port check, which may throw and must leave the socket closed, and before
    // Resolve(), so that a second Connect() is refused while the name is looked up.
    State_ = SocketState::Connecting;
    Resolve(Socks.Server, [this, port](int error, std::uint32_t address) {
        error ? FailLater(error) : ConnectTo({address, port});
    });
}

void TWSocket::ConnectTo(Endpoint endpoint)
{
    TDescriptor handle(socket(AF_INET, SOCK_STREAM | SocketFlags, 0));
    const sockaddr_in address = endpoint.ToSystem();
    if (!handle || (::connect(handle.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                    errno != EINPROGRESS))
        return FailLater(SocketErrorFromSystem(errno));
    Attach(std::move(handle), SocketState::Connecting);
}

// The outcome of Connect() always comes from the event loop.
void TWSocket::FailLater(int error)
{
    // There may be no descriptor to wake the loop, so the timer calls HandleReadable(), which
    // finds Connecting with Link.End set and finishes with that error. A Close() before then stops
    // the timer, and no event follows.
    State_ = SocketState::Connecting;
    Link.End = error;
    NextTurn.start();
}

void TWSocket::FinishConnecting()
{
    int error = 0;
    socklen_t size = sizeof error;
    // A writable descriptor tells only that the background connect is over; SO_ERROR tells how it
    // went.
    getsockopt(Handle.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
    if (error)
        return Finish(SocketErrorFromSystem(error));
    if (PeerEndpoint().Port == 0)
        return; // the notification was meant for an earlier connection
    if (!Handshake)
        return Establish();
    State_ = SocketState::Negotiating;
    Negotiate();
}

void TWSocket::Negotiate()
{
    if (Fill())
        Handshake->Feed(Link.Unread);
    if (Handshake->Finished())
        return Handshake->Error() ? Finish(Handshake->Error()) : Establish();
    if (Link.End)
        return Finish(WSAECONNRESET);
    Outgoing += Handshake->TakeOutput();
    if (const int error = Flush())
        return Finish(error);
    Watch();
}

void TWSocket::Establish()
{
    State_ = SocketState::Connected;
    Watch();
    Fire(OnSessionConnected, 0);
}

void TWSocket::Listen()
{
    if (!Socks.Server.empty())
        throw ESocketException("Listening is not supported thru socks server");
    const sockaddr_in address = PrepareOpening().ToSystem();
    TDescriptor handle(socket(AF_INET, SOCK_STREAM | SocketFlags, 0));
    if (!handle || bind(handle.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(handle.Get(), ListenQueue) != 0)
        throw ESocketException("Cannot listen: " + SocketErrorText(SocketErrorFromSystem(errno)));
    Attach(std::move(handle), SocketState::Listening);
}

TWSocket::Accepted TWSocket::Accept()
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    Accepted accepted{.Connection =
                          TDescriptor(accept4(Handle.Get(), reinterpret_cast<sockaddr*>(&address), &size, SocketFlags)),
                      .Peer = std::nullopt};
    // A peer that gave up while it waited is reported like an empty queue, so the caller does not
    // take it for a failure of the listening socket.
    if (!accepted.Connection)
        LastError_ = SocketErrorFromSystem(errno == ECONNABORTED ? EWOULDBLOCK : errno);
    else if (size >= sizeof address && address.sin_family == AF_INET)
        accepted.Peer = Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    return accepted;
}

void TWSocket::Adopt(TDescriptor connection)
{
    Detach();
    Attach(std::move(connection), SocketState::Connected);
}

void TWSocket::Attach(TDescriptor handle, SocketState state)
{
    Handle = std::move(handle);
    State_ = state;
    SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
    // setSocket() leaves a notifier disabled, so Watch() has to come after both calls.
    Readable.setSocket(Handle.Get());
    Writable.setSocket(Handle.Get());
    Watch();
}

void TWSocket::SetOption(int level, int option, int value)
{
    setsockopt(Handle.Get(), level, option, &value, sizeof value);
}

void TWSocket::Pause()
{
    // In other states the request is ignored: with the notifiers off, a connect or handshake under
    // way would stop.
    Link.Paused = State_ == SocketState::Listening || IsEstablished();
    Watch();
}

void TWSocket::Resume()
{
    if (std::exchange(Link.Paused, false))
        Watch();
}

// Asks the event loop for exactly what the present state can use, so that an idle socket never wakes it.
void TWSocket::Watch()
{
    const bool active = Handle && !Link.Paused;
    const bool connecting = State_ == SocketState::Connecting;
    // While connecting, only writability matters, as it marks the end of the connect. Later,
    // Writable stays off unless there is something to send or to ask for, since a socket with
    // buffer room would report it over and over.
    Readable.setEnabled(active && !connecting);
    Writable.setEnabled(active && (connecting || Link.DataSentDue || !Outgoing.empty()));
    // Bytes already taken from the system no longer make the descriptor readable, so the timer has
    // to bring them to Deliver().
    if (active && !Link.Unread.empty())
        NextTurn.start();
}

void TWSocket::HandleReadable()
{
    if (State_ == SocketState::Listening && !Link.Paused)
        Fire(OnSessionAvailable, 0);
    else if (State_ == SocketState::Connecting && Link.End)
        Finish(*Link.End);
    else if (State_ == SocketState::Negotiating)
        Negotiate();
    else if (IsEstablished())
        Deliver();
}

void TWSocket::HandleWritable()
{
    if (State_ == SocketState::Connecting)
        FinishConnecting();
    else if (State_ == SocketState::Negotiating)
        Negotiate();
    else if (IsEstablished())
        Pump();
}

void TWSocket::Close()
{
    const bool established = IsEstablished();
    Detach();
    if (established)
        Fire(OnSessionClosed, 0);
}

void TWSocket::Abort()
{
    // Lingering for zero seconds makes the system drop unsent data and reset the connection on
    // close. After CloseWhenSent() has handed over its last bytes, the descriptor is in Draining,
    // and this still reaches it.
    const linger reset{1, 0};
    if (const TDescriptor& handle = Handle ? Handle : Draining)
        setsockopt(handle.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Close();
}

// Returns the socket to its closed state and hands the descriptor to the caller; Close(), Finish()
// and Adopt() let it go by ignoring the result. The new Generation tells a loop further up the
// stack that its connection is gone. Draining is reset too, so FinishSending() may fill it only
// afterwards.
TDescriptor TWSocket::Detach()
{
    ++Generation;
    CancelLookup();
    Readable.setEnabled(false);
    Writable.setEnabled(false);
    NextTurn.stop();
    State_ = SocketState::Closed;
    Handshake.reset();
    Link = {};
    Outgoing.clear();
    Draining.Reset();
    return std::move(Handle);
}

void TWSocket::Finish(int error)
{
    // Read before Detach() resets the state: it chooses between reporting a lost connection and a
    // failed attempt.
    const bool established = IsEstablished();
    Detach();
    Fire(established ? OnSessionClosed : OnSessionConnected, error);
}

// False when the handler has ended the connection.
bool TWSocket::Fire(const Event& event, int error)
{
    // If the handler closes at generation 5, Detach() makes it 6 and the result is false, even
    // when a new connection already stands. The caller must then leave Link and Handle alone.
    const unsigned generation = Generation;
    if (event)
        event(error);
    return generation == Generation;
}
