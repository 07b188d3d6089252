#include "core/ConnectionControl.h"

#include "components/KKeey.h"
#include "core/Connections.h"
#include "core/FtpCommands.h"
#include "core/Log.h"
#include "core/OperationState.h"
#include "core/Options.h"
#include "core/RemoteFolder.h"
#include "core/UserQuestions.h"
#include "core/Waiting.h"

using namespace std::chrono_literals;

namespace {

void StartUnlessRunning(QTimer& timer)
{
    if (!timer.isActive())
        timer.start();
}

} // namespace

ConnectionControl::ConnectionControl(FtpCommands& ftp, RemoteFolder& folder, OperationState& state, Log& log,
                                     const Options& options, UserQuestions& user, ConnectionPauses pauses)
    : Ftp(ftp), Folder(folder), State(state), Logbook(log), Opts(options), User(user), Pauses(pauses)
{
    TFtpClient& client = Ftp.KFTP;
    client.OnDisplay = [this](std::string& line) { Logbook.AddLog(line); };
    Ftp.OnResponse = [this] { KFTPResponse(); };
    client.OnSessionConnected = [this](int) { KFTPSessionConnected(); };
    client.OnSessionClosed = [this](int) { KFTPSessionClosed(); };
    client.OnRequestDone = [this](TFtpRequest, int) { KFTPRequestDone(); };
    client.OnBgException = [this](const std::exception& error, bool&) {
        Logbook.AddLog("$" + std::string(error.what()));
    };

    connect(&Logbook, &Log::LoginAccepted, this, [this] { StartUnlessRunning(LoginTimer); });
    connect(&Logbook, &Log::LoginRefused, this, [this] { EndConnection(AbortCause::Refused); });

    LoginTimer.setSingleShot(true);
    LoginTimer.setInterval(Pauses.Login);
    ReconnectTimer.setSingleShot(true);
    ReconnectTimer.setInterval(Pauses.Reconnect);
    KeepAliveTimer.setInterval(60s);
    connect(&LoginTimer, &QTimer::timeout, this, &ConnectionControl::LoginTimerTimer);
    connect(&ReconnectTimer, &QTimer::timeout, this, &ConnectionControl::ReconnectTimerTimer);
    connect(&ConnectionTimeOutTimer, &QTimer::timeout, this, &ConnectionControl::ConnectionTimeOutTimerTimer);
    connect(&KeepAliveTimer, &QTimer::timeout, this, &ConnectionControl::KeepAliveTimerTimer);
}

ConnectionControl::~ConnectionControl()
{
    // The client outlives this object.
    State.ResetOperation(AbortCause::Disconnected);
    ReconnectPending = false;
    Ftp.Abort();
    Ftp.KFTP.OnRequestDone = nullptr;
}

void ConnectionControl::Connect(const StoredConnection& connection, const TKKeey& scrambler)
{
    // Each connection's dialogue begins a fresh log. Before the first there is none, and what the log holds then, the
    // start's word on the paths that it was given, the user has yet to read.
    if (Ftp.ConnectionNumber() > 0)
        Logbook.Clear();
    Disconnect();
    if (State.HasRunningOperation()) {
        // What was running must return first, or it would go on against the new server.
        QTimer::singleShot(10ms, this, [this, connection, &scrambler] { Connect(connection, scrambler); });
        return;
    }
    if (!ApplyRoute())
        return;
    ApplyIntervals();

    std::optional<std::string> password = scrambler.Decode(connection.ScrambledPassword);
    if (password->empty())
        password = User.AskPassword();
    if (!password)
        return;

    TFtpClient& client = Ftp.KFTP;
    client.HostName = connection.Address;
    client.Port = connection.Port;
    client.UserName = connection.User;
    client.PassWord = *password;
    ResumeDir = connection.Folder;
    ListingBrokeLogin = false;

    ConnectionTimeOutTimer.start();
    State.CurrentOp = Op::Connecting;
    LogIn();
}

void ConnectionControl::Disconnect()
{
    EndConnection(AbortCause::Disconnected);
}

void ConnectionControl::EndConnection(AbortCause cause)
{
    ConnectionTimeOutTimer.stop();
    KeepAliveTimer.stop();
    ReconnectTimer.stop();
    State.ResetOperation(cause);
    LoadReconnectAttempts();
    ReconnectPending = false;
    Ftp.Abort();
    KFTPSessionClosed();
}

void ConnectionControl::Reconnect()
{
    Operation quitting(State);
    quitting.ShowAs(Op::Connecting);
    ConnectionTimeOutTimer.stop();
    ReconnectTimer.stop();
    LoadReconnectAttempts();
    ReconnectPending = true;
    Ftp.Quit();
}

void ConnectionControl::Cancel()
{
    ConnectionTimeOutTimer.stop();
    ReconnectTimer.stop();
    const Op cancelled = State.CancellableOp();
    // Only a transfer under way is stopped by closing the connection: one that still asks its questions has not
    // begun.
    const bool wasTransfer = IsTransfer(State.CurrentOp);
    State.ResetOperation(AbortCause::Cancelled);

    if (cancelled == Op::Count) {
        Logbook.AddLog("Counting canceled by user.");
        CutOffListing();
    } else if (cancelled == Op::Delete) {
        Logbook.AddLog("Deletion canceled by user.");
    } else if (cancelled != Op::None) {
        if (IsTransfer(cancelled))
            Logbook.AddLog(cancelled == Op::Upload ? "Upload canceled by user." : "Download canceled by user.");
        LoadReconnectAttempts();
        ReconnectPending = wasTransfer;
        if (wasTransfer || cancelled == Op::Connecting || cancelled == Op::EditFile)
            Ftp.Abort();
    }
}

void ConnectionControl::StopCount(const std::string& reason)
{
    if (State.CancellableOp() != Op::Count)
        return;
    ConnectionTimeOutTimer.stop();
    ReconnectTimer.stop();
    State.ResetOperation(AbortCause::Cancelled);
    Logbook.AddLog(reason);
    CutOffListing();
}

// Nothing tells a listing to stop, and a count's dialog stands until the count returns: one that is waiting for the
// server is cut off as a transfer is.
void ConnectionControl::CutOffListing()
{
    if (!Ftp.IsWaiting())
        return;
    LoadReconnectAttempts();
    ReconnectPending = true;
    ResumeDir = CountHome;
    Ftp.Abort();
}

void ConnectionControl::LoadReconnectAttempts()
{
    ReconnectsLeft = Opts.ReconnectAttempts();
}

void ConnectionControl::StartKeepAlive()
{
    if (Opts.KeepAlive())
        KeepAliveTimer.start();
}

bool ConnectionControl::AwaitReconnect()
{
    const auto isCancelled = [this] { return State.AbortRequested(); };
    const int attempts = Opts.ReconnectAttempts();
    for (int lostInPause = 0; !Usable; ++lostInPause) {
        if (attempts != Options::UnlimitedReconnects && lostInPause > attempts) {
            ReconnectTimer.stop();
            return false;
        }
        // Each attempt runs inside this wait, and leaves the timer running when another is to follow. Logins are
        // counted, not looked at: a login and the loss of it can both fall between two looks.
        const int loginsBefore = Logins;
        ProcessEventsUntil([&] { return Logins != loginsBefore || isCancelled() || !ReconnectTimer.isActive(); });
        if (Logins == loginsBefore)
            return false;
        Delay(Pauses.Resume, isCancelled);
    }
    return !isCancelled();
}

bool ConnectionControl::ApplyRoute()
{
    const auto proxy = Opts.ProxyServer();
    const auto socks = Opts.Socks();
    if ((proxy && proxy->empty()) || (socks && socks->Server.empty())) {
        Logbook.AddLog("$Error : the settings ask for a proxy or SOCKS server but name none");
        return false;
    }

    TFtpClient& client = Ftp.KFTP;
    const SocksOptions server = socks.value_or(SocksOptions{});
    client.ProxyServer = proxy.value_or("");
    client.SetSocksServer(server.Server);
    client.SetSocksPort(server.Port);
    client.SetSocksUserCode(server.User);
    client.SetSocksPassword(server.Password);
    client.SetConnectionType(proxy ? ftpProxy : socks ? ftpSocks5 : ftpDirect);
    return true;
}

void ConnectionControl::ApplyIntervals()
{
    Ftp.KFTP.Timeout = Opts.TimeoutSeconds();
    ConnectionTimeOutTimer.setInterval(std::chrono::seconds(Opts.TimeoutSeconds()));
    KeepAliveTimer.setInterval(std::chrono::seconds(Opts.KeepAliveSeconds()));
}

bool ConnectionControl::LogIn()
{
    Operation login(State);
    login.ShowAs(Op::Connecting);
    if (!Ftp.Connect())
        return false;
    if (!ResumeDir.empty())
        Folder.ChangeDir(ResumeDir);
    if (!Ftp.IsOpen())
        return false;
    ResumeDir.clear();
    if (std::exchange(ListingBrokeLogin, false)) {
        Folder.Locate();
    } else {
        ListFolder(login);
        ListingBrokeLogin = !Ftp.IsOpen() && !login.AbortRequested();
    }
    Usable = Ftp.IsOpen();
    Logins += Usable ? 1 : 0;
    return Usable;
}

void ConnectionControl::ScheduleCountedReconnect()
{
    if (ReconnectsLeft == 0)
        return;
    Logbook.AddLog(">Reconnect (" + std::to_string(ReconnectsLeft--) + ")");
    StartUnlessRunning(ReconnectTimer);
}

void ConnectionControl::KFTPSessionConnected()
{
    if (State.CurrentOp == Op::Connecting)
        State.CurrentOp = Op::None;
}

void ConnectionControl::KFTPSessionClosed()
{
    if (Ftp.IsOpen())
        return;
    State.Connected = false;
    Usable = false;
    LoginTimer.stop();
    if (ResumeDir.empty())
        ResumeDir = Folder.CurrentRemoteDir();
    Folder.Forget();

    if (State.Busy() && Opts.ResumeAfterReconnect())
        StartUnlessRunning(ReconnectTimer);
    if (ReconnectPending)
        ScheduleCountedReconnect();
}

void ConnectionControl::KFTPResponse()
{
    // Logging a 530 ends the connection, and with it these two texts.
    std::string reply = Ftp.KFTP.LastReply();
    std::string error = Ftp.KFTP.ErrorMessage();
    Logbook.AddLog(std::move(reply));
    Logbook.AddLog(std::move(error));
}

void ConnectionControl::KFTPRequestDone()
{
    if (KeepAliveTimer.isActive())
        KeepAliveTimer.start();
}

void ConnectionControl::LoginTimerTimer()
{
    if (!Ftp.IsOpen())
        return;
    ConnectionTimeOutTimer.stop();
    StartKeepAlive();
    State.Connected = true;
}

void ConnectionControl::ReconnectTimerTimer()
{
    if (Ftp.IsOpen())
        return;
    if (Ftp.IsWaiting()) {
        ReconnectTimer.start();
        return;
    }
    ReconnectPending = false;
    const bool loggedIn = LogIn();

    // The first connect has its watchdog; an interrupted operation has the attempts that are left.
    if (!State.Busy() || State.CurrentOp == Op::Connecting)
        return;
    if (loggedIn) {
        LoadReconnectAttempts();
        return;
    }
    Ftp.Abort();
    ReconnectTimer.stop();
    ScheduleCountedReconnect();
}

void ConnectionControl::ConnectionTimeOutTimerTimer()
{
    if (LoginTimer.isActive())
        return;
    Logbook.AddLog("$Error : cannot connect to server");
    if (ReconnectsLeft != 0) {
        Logbook.AddLog("$   trying again...");
        if (!State.Busy())
            State.CurrentOp = Op::Connecting;
        ReconnectPending = true;
    } else {
        Cancel();
    }
    Ftp.Abort();
    KFTPSessionClosed();
}

void ConnectionControl::KeepAliveTimerTimer()
{
    if (!State.Connected || !Opts.KeepAlive() || Ftp.IsWaiting())
        return;
    if (State.HasRunningOperation()) {
        // It waits for the user, and relies on the rows and the transfer type as they are.
        Ftp.Pwd();
        return;
    }
    Operation listing(State);
    ListFolder(listing);
}

void ConnectionControl::ListFolder(Operation& listing)
{
    listing.ShowAs(Op::Browse);
    if (Folder.RefreshRemoteList())
        return;
    if (listing.Cause() == AbortCause::Cancelled)
        Logbook.AddLog("$Process Canceled By User");
    else if (!Ftp.IsOpen() && !listing.AbortRequested())
        Logbook.AddLog("$" + std::string(LogNameOf(Op::Browse)) + " stopped: " + Ftp.WhyClosed());
}
