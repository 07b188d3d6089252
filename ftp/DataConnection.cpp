#include "ftp/CustomFtpCli.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {

constexpr int AlreadyOpen = 125, AboutToOpen = 150;
constexpr int TransferComplete = 226, ActionCompleted = 250;

std::string PortCommand(std::uint32_t address, std::uint16_t port)
{
    std::string numbers = DottedAddress(address);
    std::ranges::replace(numbers, '.', ',');
    return "PORT " + numbers + ',' + std::to_string(port / 256) + ',' + std::to_string(port % 256);
}

} // namespace

TCustomFtpCli::Awaited TCustomFtpCli::AwaitedAfter(int preliminary)
{
    return preliminary == AlreadyOpen || preliminary == AboutToOpen ? Awaited::TransferEnd : Awaited::FinalReply;
}

void TCustomFtpCli::BeginPort()
{
    if (!CheckIdle() || !CheckConnected())
        return;
    DataSocket.Close();
    PasvReply.clear();
    TransferredBytes_ = 0;
    std::string command = "PASV";
    if (!PassiveMode) {
        // Where the server reaches us already, and nowhere else.
        const std::uint32_t address = ControlSocket.LocalEndpoint().Address;
        DataSocket.Addr = DottedAddress(address);
        DataSocket.Port = "0";
        DataSocket.Listen();
        DataSocket.Pause(); // some servers connect before they have the transfer command
        const bool local = ControlSocket.PeerEndpoint().Address == INADDR_LOOPBACK;
        command = PortCommand(local ? INADDR_LOOPBACK : address, DataSocket.LocalEndpoint().Port);
    }
    SendRequest(rqPort, stepPort, command, {200, 227});
}

// Comes before the checks, so that a refused transfer leaves no offset to the next. One that starts puts it back.
void TCustomFtpCli::ResetUnstartedTransfer()
{
    if (Request->Ended)
        RestartOffset = TransferredBytes_ = 0;
}

bool TCustomFtpCli::StartTransfer(TFtpRequest code, TFtpStep step, Direction way, const std::string& command)
{
    const bool upload = way == Direction::Upload;
    const std::int64_t offset = code == rqDir || code == rqLs ? 0 : std::max<std::int64_t>(RestartOffset, 0);
    ResetUnstartedTransfer();
    const std::string name = upload ? "STOR/APPE" : command.substr(0, command.find(' '));
    if (!CheckConnected(name + ": not connected") || !CheckIdle() || !CheckSingleLine(command))
        return false;
    if (LocalFileName.empty() && (upload || (!DisplayFileFlag && !ExpectedData)))
        return ReportError("LocalFileName empty");
    StartStep(code, step);
    HasTransfer = true;
    RestartOffset = offset;
    Transfer = {.Way = way, .Command = command, .StartTick = GetTickCount()};
    return true;
}

FileLock TCustomFtpCli::LocalFileLock() const
{
    if (ShareMode_ == ftpShareCompat || ShareMode_ == ftpShareDenyNone)
        return FileLock::None;
    return ShareMode_ == ftpShareDenyWrite ? FileLock::Shared : FileLock::Exclusive;
}

// The address in a 227 reply is not used: behind NAT it is wrong, and it could point anywhere.
bool TCustomFtpCli::OpenDataConnection(int failureCode)
{
    if (!PassiveMode) {
        DataSocket.Resume();
        return true;
    }
    try {
        const auto port = ParsePassivePort(PasvReply);
        if (!port)
            throw ESocketException("No data port in the reply to PASV");
        DataSocket.Addr = ControlSocket.Addr;
        DataSocket.Port = std::to_string(*port);
        DataSocket.Connect();
        return true;
    } catch (const ESocketException& refusal) {
        LastReply_ = std::to_string(failureCode) + " ESocketException: " + refusal.what();
        FailTransfer(failureCode, LastReply_);
        return false;
    }
}

void TCustomFtpCli::PassiveDataConnected(int error)
{
    if (error) {
        LastReply_ = "Unable to establish data connection, error #" + std::to_string(error);
        return FailTransfer(FtpUnavailable, LastReply_);
    }
    DataConnected();
    if (Transfer.Way == Direction::Upload)
        AwaitReply(Transfer.Command, &TCustomFtpCli::HandleTransferStartReply);
}

void TCustomFtpCli::AcceptDataConnection()
{
    std::optional<TDescriptor> connection = TakeServersConnection();
    if (!connection)
        return;
    if (*connection) {
        DataSocket.Adopt(std::move(*connection));
        if (Transfer.Way == Direction::Upload && !DataSocket.SendBufferSize())
            return Fire(TNotifyEvent([this] { ReportError("winsock.getsockopt(SO_SNDBUF) failed"); }));
        return DataConnected();
    }
    if (const int error = DataSocket.LastError(); error != WSAEWOULDBLOCK) {
        LastReply_ = "Unable to establish data connection, error #" + std::to_string(error);
        return FailTransfer(FtpUnavailable, LastReply_);
    }
    // The server has said that it is done, and what it connected to us from was not its address: nothing is coming.
    if (Transfer.FinalReplyFlag && !Transfer.Refusal.empty())
        FailTransfer(FtpUnavailable, Transfer.Refusal);
}

std::optional<TDescriptor> TCustomFtpCli::TakeServersConnection()
{
    for (;;) {
        TWSocket::Accepted accepted = DataSocket.Accept();
        if (!accepted.Connection)
            return TDescriptor();
        // Anybody can connect to the port; only the server may see or supply the data. What is refused is a known
        // address other than the server's: one that the system did not give is no evidence of a stranger.
        if (!accepted.Peer || accepted.Peer->Address == ControlSocket.PeerEndpoint().Address)
            return std::move(accepted.Connection);
        // A handler that ran the event loop may have taken the server's connection meanwhile.
        if (!RefuseDataConnection(accepted.Peer->Address) || DataSocket.State() != SocketState::Listening)
            return std::nullopt;
    }
}

bool TCustomFtpCli::RefuseWaitingConnections()
{
    const unsigned step = StepSerial;
    if (DataSocket.State() == SocketState::Listening)
        TakeServersConnection(); // even the server's own connection is of no use now
    return step == StepSerial;
}

// Said in the log, since a server with several addresses, or behind NAT, may send its data from another one.
bool TCustomFtpCli::RefuseDataConnection(std::uint32_t peer)
{
    Transfer.Refusal = "Refused a data connection from " + DottedAddress(peer) +
                       ", which is not the server's address " + DottedAddress(ControlSocket.PeerEndpoint().Address);
    return Display("! " + Transfer.Refusal);
}

// Data moves once both the connection and the server's first reply are there, in either order.
void TCustomFtpCli::DataConnected()
{
    Transfer.DataConnectedFlag = true;
    // An active upload is timed from its first block, which waits for the server's reply too.
    if (PassiveMode || Transfer.Way != Direction::Upload)
        Transfer.StartTick = GetTickCount();
    if (Transfer.Way == Direction::Upload)
        StartSending();
    else if (!Transfer.StartReplyFlag)
        DataSocket.Pause();
}

void TCustomFtpCli::HandleTransferStartReply()
{
    if (ReplyCode_ != AboutToOpen && ReplyCode_ != AlreadyOpen)
        return FailTransfer(ReplyCode_, LastReply_);
    Transfer.StartReplyFlag = true;
    FNext = &TCustomFtpCli::HandleTransferEndReply;
    ControlSocket.AcknowledgeNow(); // or the final reply to a small file may be held back for 40 ms
    Transfer.Way == Direction::Upload ? StartSending() : StartReceiving();
}

void TCustomFtpCli::HandleTransferEndReply()
{
    // Only these codes say that all was sent. A preliminary reply is none of them, whatever follows it: a download that
    // took one for success would keep what a data connection ended early had brought, and some servers end a transfer
    // that broke off with a line that bears the code of its first reply.
    const bool upload = Transfer.Way == Direction::Upload;
    if (ReplyCode_ != TransferComplete && ReplyCode_ != ActionCompleted) {
        // A stranger's connection is the first reason, which the server's own is likely to follow from. One that
        // came before the reply may still wait to be taken.
        if (!Transfer.DataConnectedFlag) {
            if (!RefuseWaitingConnections())
                return;
            KeepFirstErrorMessage(Transfer.Refusal);
        }
        return FailTransfer(ReplyCode_, LastReply_, upload ? "! STOR Failed" : "! RETR/LIST/NLST Failed");
    }
    CommandAwaits = Awaited::Nothing;
    Transfer.FinalReplyFlag = true;
    if (DataSocket.State() == SocketState::Listening) {
        const unsigned step = StepSerial;
        AcceptDataConnection();
        if (step != StepSerial)
            return;
    }
    // A server that hangs up now has still sent everything: read the data to its end before noticing.
    if (!upload && DataSocket.State() != SocketState::Listening && DataSocket.State() != SocketState::Closed)
        ControlSocket.Pause();
    CompleteTransfer();
}

void TCustomFtpCli::DataClosed(int error)
{
    if (Transfer.Way == Direction::None || Transfer.DataClosedFlag)
        return;
    if (const std::error_code failure = LocalStream.Close())
        return FailWriting(failure);
    Transfer.DataClosedFlag = true;
    Transfer.DataCloseError = error;
    Transfer.Failed = Transfer.Failed || error || (Transfer.Way == Direction::Upload && !Transfer.UploadEofFlag);
    CompleteTransfer();
}

void TCustomFtpCli::CompleteTransfer()
{
    if (!Transfer.FinalReplyFlag || !Transfer.DataClosedFlag)
        return;
    if (Transfer.Failed)
        NoteFailure(Transfer.DataCloseError ? Transfer.DataCloseError : FtpAborted, "426 Data connection broken.");
    ReleaseTransfer(Transfer.Failed);
    const unsigned step = StepSerial;
    ShowTransferStats();
    if (step == StepSerial)
        FinishRequest(RequestError);
}

// The step goes on until the server's final reply, which must not be left for the next command to find.
void TCustomFtpCli::BreakDataConnection(const std::string& note, const std::string& errorMessage)
{
    Transfer.Failed = Transfer.DataClosedFlag = true;
    KeepFirstErrorMessage(errorMessage);
    LocalStream.Close();
    DataSocket.Abort();
    if (Display(note) && Transfer.Way != Direction::None)
        CompleteTransfer();
}

void TCustomFtpCli::FailTransfer(int code, const std::string& text, const std::string& note)
{
    NoteFailure(code, text);
    ReleaseTransfer(true);
    if (note.empty() || Display(note))
        FinishRequest(code);
}

void TCustomFtpCli::ReleaseTransfer(bool failed)
{
    Transfer.Way = Direction::None;
    FNext = nullptr;
    LocalStream.Close();
    failed ? DataSocket.Abort() : DataSocket.Close();
}

bool TCustomFtpCli::CheckProgress()
{
    const unsigned step = StepSerial;
    bool abort = false;
    Transfer.InProgressHandler = true;
    Fire(OnProgress, TransferredBytes_ + RestartOffset, abort);
    if (step != StepSerial || Transfer.Way == Direction::None)
        return false;
    Transfer.InProgressHandler = false;
    if (abort)
        BreakDataConnection("! Abort requested", "426 Operation aborted.");
    return !abort && !Transfer.DataClosedFlag;
}

void TCustomFtpCli::ShowTransferStats()
{
    constexpr std::int64_t smallTransfer = 32768;
    const std::int64_t bytes = TransferredBytes_;
    const std::int64_t milliseconds = GetTickCount() - Transfer.StartTick;
    std::string text =
        "! " + std::to_string(bytes) + " bytes received/sent in " + std::to_string(milliseconds / 1000) + " seconds";
    if (milliseconds != 0) {
        const std::int64_t rate = bytes < smallTransfer ? bytes * 1000 / milliseconds : bytes / milliseconds * 1000;
        text += " (" + std::to_string(rate) + " Bytes/sec)";
    }
    FireDisplay(text);
}
