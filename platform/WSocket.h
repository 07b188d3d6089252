#pragma once

#include "platform/Component.h"
#include "platform/Descriptor.h"
#include "platform/SocketError.h"
#include "platform/Socks.h"

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>

enum class SocketState { Closed, Listening, Connecting, Negotiating, Connected, Closing };

/// An asynchronous TCP socket over IPv4, direct or through SOCKS, that serves one connection after another.
///
/// Both directions are buffered, so small blocks are cheap: one turn of the event loop delivers events for a few
/// milliseconds. A handler may call anything here and may run a nested event loop; it must neither throw nor destroy
/// the socket. Every `error` is a WinSock number, or 0.
class TWSocket : public TComponent
{
public:
    using Event = std::function<void(int error)>;

    explicit TWSocket(QObject* owner = nullptr);

    std::string Addr; ///< Dotted.
    std::string Port; ///< A number or a service name; "0" lets the system choose where to listen.
    SocksSettings Socks;

    Event OnLookupDone;
    Event OnSessionAvailable; ///< Somebody waits to be accepted.
    Event OnSessionConnected; ///< After the SOCKS handshake. With an error, the socket is closed again.
    Event OnDataAvailable;    ///< Repeats until all is received, and comes once more before the peer's close.
    Event OnDataSent;         ///< There is room for another block, or sending failed.
    Event OnSessionClosed;    ///< Once for every established connection, whoever closed it.

    /// A dotted address completes before this returns. Throws for an empty name.
    void Lookup(const std::string& name);
    void CancelLookup();
    const std::string& DnsResult() const { return DnsResult_; }

    /// Both throw when the address or port is unusable or the socket is in use.
    void Connect();
    void Listen();

    struct Accepted {
        TDescriptor Connection;
        /// As the system gave it at the accept, which is the one moment that it is sure to know it: a connection
        /// that is reset while it waits has no peer to ask afterwards. None where the system did not tell.
        std::optional<Endpoint> Peer;
    };
    /// A waiting connection, or none with the reason in LastError().
    Accepted Accept();
    /// Goes on with an accepted connection in place of the listening socket.
    void Adopt(TDescriptor connection);

    /// The number of bytes, 0 once the peer has closed, or -1 with the reason in LastError().
    int Receive(std::span<char> block);
    /// Queues the bytes. With an OnDataSent handler they are gathered, up to what the link carries in a moment.
    void Send(std::string_view bytes);
    /// Asks for an OnDataSent event without sending anything.
    void RequestDataSent();
    /// Acknowledges what has arrived, for a peer that would hold its next small write back until then.
    void AcknowledgeNow();

    /// Holds back all events of a listening or connected socket until Resume() or its close.
    void Pause();
    void Resume();

    /// Sends what is queued, then closes. Backlog() follows the last bytes until Close() or Abort().
    void CloseWhenSent();
    /// Closes at once and drops what is queued.
    void Close();
    /// As Close(), but the peer sees a broken connection and not the end of the data.
    void Abort();

    SocketState State() const { return State_; }
    int LastError() const { return LastError_; }
    Endpoint LocalEndpoint() const { return Endpoint::LocalOf(Handle.Get()); }
    Endpoint PeerEndpoint() const { return Endpoint::PeerOf(Handle.Get()); }
    std::optional<int> SendBufferSize() const;
    /// Bytes given to Send() that the peer has not acknowledged yet.
    std::int64_t Backlog() const;

private:
    static constexpr std::size_t BufferSize = 256 * 1024;
    static constexpr std::int64_t SmallestAllowance = 16 * 1024;

    /// What lasts as long as one connection.
    struct Traffic {
        std::string_view Unread;
        std::optional<int> End; ///< Why nothing more will arrive; 0 for the peer's orderly close.
        bool Paused = false;
        bool DataSentDue = false;
        std::int64_t Written = 0;
        std::int64_t Allowance = SmallestAllowance; ///< Bytes that may wait unsent.
        std::int64_t SampleTick = 0;
        std::int64_t SampleDelivered = 0;
    };

    // WSocket.cpp
    void Resolve(const std::string& name, std::function<void(int error, std::uint32_t address)> done);
    Endpoint PrepareOpening();
    void ConnectTo(Endpoint endpoint);
    void FailLater(int error);
    void FinishConnecting();
    void Negotiate();
    void Establish();
    void Attach(TDescriptor handle, SocketState state);
    void SetOption(int level, int option, int value);
    void Watch();
    void HandleReadable();
    void HandleWritable();
    TDescriptor Detach();
    void Finish(int error);
    bool Fire(const Event& event, int error);
    bool IsEstablished() const { return State_ == SocketState::Connected || State_ == SocketState::Closing; }

    // WSocketTraffic.cpp
    bool Fill();
    void Deliver();
    int Flush();
    void Pump();
    void AdaptAllowance();
    void FinishSending();

    TDescriptor Handle;
    TDescriptor Draining; ///< After CloseWhenSent(), while the system still sends.
    QSocketNotifier Readable{QSocketNotifier::Read};
    QSocketNotifier Writable{QSocketNotifier::Write};
    QTimer NextTurn;
    SocketState State_ = SocketState::Closed;
    unsigned Generation = 0; ///< Changes with the connection, so that a loop notices what its handler did.
    unsigned LookupGeneration = 0;
    int LastError_ = 0;
    std::string DnsResult_;
    std::optional<SocksHandshake> Handshake;
    Traffic Link;
    std::unique_ptr<char[]> Incoming = std::make_unique_for_overwrite<char[]>(BufferSize);
    std::string Outgoing;
};
