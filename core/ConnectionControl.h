#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <string>

class FtpCommands;
class Log;
class Operation;
class OperationState;
enum class AbortCause;
class Options;
class RemoteFolder;
class TKKeey;
class UserQuestions;
struct StoredConnection;

struct ConnectionPauses {
    /// From the server's 230 until the program counts as connected.
    std::chrono::milliseconds Login{1000};
    /// Before each reconnect.
    std::chrono::milliseconds Reconnect{1000};
    /// From a reconnect until the interrupted operation goes on.
    std::chrono::milliseconds Resume{2000};
    /// The longest that a count waits for one folder to be listed, however its lines trickle.
    std::chrono::milliseconds CountListing{10000};
};

/// Opens, watches, keeps alive, takes up again and ends the one connection.
class ConnectionControl : public QObject
{
public:
    ConnectionControl(FtpCommands& ftp, RemoteFolder& folder, OperationState& state, Log& log, const Options& options,
                      UserQuestions& user, ConnectionPauses pauses);
    ~ConnectionControl() override;

    /// Ends any connection and operation, asks for the password if none is stored, and logs in.
    void Connect(const StoredConnection& connection, const TKKeey& scrambler);
    /// The user's own disconnect.
    void Disconnect();
    void Reconnect();

    /// Stops the running operation. A transfer is stopped by closing the connection, which is then opened again.
    void Cancel();
    /// Stops a count as its Cancel does, for the reason given, where a count is running.
    void StopCount(const std::string& reason);
    std::chrono::milliseconds CountListingBound() const { return Pauses.CountListing; }
    /// For as long as a count runs: the folder that the window showed before it. A count whose listing is cut off
    /// has the next login go back there rather than into the folder that it was listing.
    void SetCountHome(std::string folder) { CountHome = std::move(folder); }

    void LoadReconnectAttempts();
    void StartKeepAlive();

    /// Logged in, and back in the remembered folder as far as the server allowed.
    bool IsUsable() const { return Usable; }

    /// For an operation that has lost its connection: waits for the reconnect. False when there will be none, or
    /// when the operation is cancelled.
    bool AwaitReconnect();

private:
    /// Cuts off a listing that nothing else can stop, and opens the connection again.
    void CutOffListing();
    void EndConnection(AbortCause cause);
    bool ApplyRoute();
    void ApplyIntervals();
    bool LogIn();
    /// Lists the folder as a part of `listing`, which is shown as a listing and can be cancelled as one.
    void ListFolder(Operation& listing);
    void ScheduleCountedReconnect();

    void KFTPSessionConnected();
    void KFTPSessionClosed();
    void KFTPResponse();
    void KFTPRequestDone();

    void LoginTimerTimer();
    void ReconnectTimerTimer();
    void ConnectionTimeOutTimerTimer();
    void KeepAliveTimerTimer();

    FtpCommands& Ftp;
    RemoteFolder& Folder;
    OperationState& State;
    Log& Logbook;
    const Options& Opts;
    UserQuestions& User;
    const ConnectionPauses Pauses;

    /// The folder to enter after the next login; empty from then on.
    std::string ResumeDir;
    std::string CountHome;
    /// The next close is to be followed by a reconnect.
    bool ReconnectPending = false;
    /// Unlimited attempts start below zero and so never get there.
    int ReconnectsLeft = 0;
    bool Usable = false;
    /// Logins that made the connection usable, for a wait that must not miss one that was lost at once.
    int Logins = 0;
    /// The next login leaves the listing out, or one bad folder would defeat every reconnect.
    bool ListingBrokeLogin = false;

    QTimer LoginTimer;
    QTimer ReconnectTimer;
    QTimer ConnectionTimeOutTimer;
    QTimer KeepAliveTimer;
};
