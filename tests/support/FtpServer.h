#pragma once

#include "platform/Descriptor.h"
#include "tests/support/Files.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// What the server does differently for one command. Fields combine; `{}` is the correct behaviour.
struct FtpAction {
    using Duration = std::chrono::milliseconds;
    using ByteCount = std::optional<std::int64_t>;

    // Before the command.
    bool Hold = false; ///< Until FtpServer::Release().
    Duration Delay{};
    bool CloseBefore = false;

    // In place of the command, or of a part of it. CR LF is added to a reply.
    std::string Reply{};                  ///< The command is not executed.
    std::optional<std::string> Listing{}; ///< The bytes that LIST, NLST or RETR send.
    std::string FinalReply{};             ///< Ends a transfer, in place of 226 or 426.
    std::int64_t RestartShift = 0;        ///< REST is honoured so many bytes after the offset, or before it if < 0.

    // The pace: a pause after every piece of a transfer's data, or after every byte of any other reply.
    Duration Trickle{};
    std::size_t TrickleBytes = 1024;

    // A transfer. By default the server connects, says 150, moves the data, closes and says 226.
    bool ConnectLate = false;     ///< Says 150 first and connects on Release().
    bool WithholdData = false;    ///< Says 150, and then neither connects nor ends the transfer.
    bool FinalReplyFirst = false; ///< Says 226 before the data of a download, and with ConnectLate before it connects.
    std::uint32_t DataFrom = 0;   ///< The address that an active data connection comes from; 0 for the system's choice.
    ByteCount StallAfter{};       ///< Until Release().
    ByteCount BreakDataAfter{};   ///< Resets the data connection only.
    /// For PORT: connects at once, as some servers do before the transfer command, and resets that connection before
    /// the reply. The transfer that follows makes a connection of its own.
    bool ResetAtPort = false;
    /// Closes the data connection as at the end of the data, and says 426; for a download only once the client has
    /// closed its end too, so that what came before is never lost in the race between the reply and the data.
    ByteCount EndDataAfter{};
    ByteCount CutAfter{};        ///< Closes both connections. An upload keeps exactly so many bytes.
    bool HoldFinalReply = false; ///< Once the data connection has ended at both ends, until Release().

    // After the command has been executed.
    bool CloseUnanswered = false; ///< In place of the reply; for a transfer, of the final one.
    bool CloseAfter = false;
};

/// A small, correct FTP server over a temporary folder, which a test can make misbehave:
///
///     server.Once("STOR a.txt", {.CutAfter = 100});
///
/// It listens on loopback, takes any login and serves every connection on a thread of its own, so it goes on while
/// the test is in a wait or a dialog. Every member may be called from any thread.
class FtpServer
{
public:
    /// The prefix that stands for a new connection.
    static constexpr const char* Greeting = "<greeting>";

    /// `index` is the command's place in Commands(). Runs on the server's threads, one call at a time.
    using Hook = std::function<FtpAction(const std::string& command, int index)>;

    FtpServer();
    ~FtpServer();

    /// The folder that is the server's "/".
    const TempFolder& Root() const { return Folder; }
    std::string Port() const;

    /// For commands that start with the prefix. Of the rules that apply, the newest wins.
    void On(const std::string& prefix, FtpAction action) { AddRule(prefix, std::move(action), {}); }
    void Once(const std::string& prefix, FtpAction action) { OnFirst(1, prefix, std::move(action)); }
    void OnFirst(int count, const std::string& prefix, FtpAction action)
    {
        AddRule(prefix, std::move(action), {1, count});
    }
    void OnNth(int n, const std::string& prefix, FtpAction action) { AddRule(prefix, std::move(action), {n, n}); }
    /// Decides for every command to which no rule applies.
    void SetHook(Hook hook);
    /// Forgets the rules and the hook.
    void ClearScript();

    /// Whether a connection waits for Release() just now.
    bool IsHolding() const;
    /// Lets the connections that wait just now go on.
    void Release();
    /// Closes the connections that exist just now.
    void DropConnections();
    /// New connections are refused by the system until the time is over or AcceptConnections() is called.
    void RefuseConnections(std::chrono::milliseconds duration = std::chrono::hours(1));
    void AcceptConnections();

    /// The command lines received so far that start with the prefix, of all connections.
    std::vector<std::string> Commands(const std::string& prefix = {}) const;
    void ClearCommands();
    int ConnectionsAccepted() const;
    int ConnectionsOpen() const;

private:
    friend class FtpServerSession;
    using Clock = std::chrono::steady_clock;

    /// Which of the matching commands a rule is for, counted from 1 since it was made.
    struct Times {
        int First = 1;
        int Last = std::numeric_limits<int>::max();
    };

    struct Rule {
        std::string Prefix;
        FtpAction Action;
        Times When;
        int Seen = 0;
    };

    struct Connection {
        TDescriptor Dropped; ///< Becomes readable to end whatever the session waits for.
        TDescriptor Released;
        bool Holding = false;
        bool Ended = false;
        std::jthread Thread;
    };

    void AddRule(const std::string& prefix, FtpAction action, Times when);
    FtpAction Decide(const std::string& command);
    void Serve();
    void StartSession(TDescriptor control);

    TempFolder Folder;
    TDescriptor Reservation;
    TDescriptor Listener;

    mutable std::recursive_mutex Mutex;
    std::condition_variable_any Changed;
    std::vector<Rule> Rules;
    Hook Fallback;
    std::vector<std::string> Transcript;
    std::list<Connection> Connections;
    int Accepted = 0;
    std::optional<Clock::time_point> RefusingUntil;
    bool Stopping = false;
    std::jthread Acceptor;
};
