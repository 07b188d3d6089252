#pragma once

#include "ftp/FtpTypes.h"
#include "ftp/Reply.h"
#include "platform/FileStream.h"
#include "platform/WSocket.h"

#include <deque>
#include <optional>
#include <vector>

using TNotifyEvent = std::function<void()>;
using TFtpDisplay = std::function<void(std::string& msg)>;
using TFtpCommand = std::function<void(std::string& cmd)>;
using TFtpProgress = std::function<void(std::int64_t count, bool& abort)>;
using TSessionConnected = std::function<void(int error)>;
using TSessionClosed = std::function<void(int error)>;
using TFtpRequestDone = std::function<void(TFtpRequest request, int error)>;
using TFtpReadyToTransmit = std::function<void(bool& cancel)>;
using TBgExceptionEvent = std::function<void(const std::exception& exception, bool& canClose)>;

/// The asynchronous FTP client: one server, one request at a time.
///
/// A Begin... operation starts a request, which ends exactly once, with OnRequestDone from the event loop: 0, or a
/// reply code, or a WinSock error number. Misuse starts nothing and goes to OnFtpError, or else throws FtpException.
/// Any handler may abort, start a request or run a nested event loop; none may destroy the client.
class TCustomFtpCli : public TComponent
{
    Q_OBJECT

public:
    using StartOperation = void (TCustomFtpCli::*)();

    explicit TCustomFtpCli(QObject* owner = nullptr);

    // Each step reads these when it starts.
    std::string HostName;
    std::string Port = "ftp";
    std::string UserName;
    std::string PassWord;
    std::string HostDirName;
    std::string HostFileName;
    std::string LocalFileName; ///< Also the new name of a rename and the command of a quote.
    std::string ProxyServer;
    bool DisplayFileFlag = false; ///< Received data goes to OnDisplayFile in place of a file.
    TFtpOptions Options{ftpAcceptLF};
    std::int64_t RestartOffset = 0; ///< Where an append or a restart begins; 0 again after every transfer.
    /// Which local file a download may write into; without a claim, any at LocalFileName.
    std::optional<FileClaim> LocalFileClaim;
    /// What the caller holds the remote file to be from the offset `At` to its end.
    struct ExpectedBytes {
        std::int64_t At = 0;
        std::string Bytes;
    };
    /// In place of a local file: a download compares what arrives with these bytes, writes it nowhere, and breaks off
    /// at the first byte that differs or comes beyond them. It does not start where it would begin anywhere but at
    /// `At`, as after a REST that the server did not agree to.
    std::optional<ExpectedBytes> ExpectedData;

    TFtpDisplay OnDisplay; ///< "> " command, "< " reply, "! " note.
    TFtpDisplay OnDisplayFile;
    TFtpDisplay OnFtpError;
    TFtpCommand OnCommand;
    TNotifyEvent OnResponse; ///< For every line, which is in LastReply().
    TFtpProgress OnProgress; ///< Before every block; the count includes the restart offset.
    TSessionConnected OnSessionConnected;
    TSessionClosed OnSessionClosed;
    TFtpRequestDone OnRequestDone;
    TNotifyEvent OnStateChange;
    TFtpReadyToTransmit OnReadyToTransmit;
    TBgExceptionEvent OnBgException; ///< What a handler threw, or a step that could not start.

    bool Binary() const { return TypeChar == 'I'; }
    void SetBinary(bool binary) { TypeChar = binary ? 'I' : 'A'; }
    TFtpShareMode ShareMode() const { return ShareMode_; }
    void SetShareMode(TFtpShareMode mode);
    TFtpConnectionType ConnectionType() const { return ConnectionType_; }
    /// Refused while connected. Any type but ftpDirect makes data connections passive for good.
    void SetConnectionType(TFtpConnectionType type);

    /// A SOCKS server carries both connections, whatever the connection type.
    const std::string& SocksServer() const { return ControlSocket.Socks.Server; }
    const std::string& SocksPort() const { return ControlSocket.Socks.Port; }
    const std::string& SocksUserCode() const { return ControlSocket.Socks.UserCode; }
    const std::string& SocksPassword() const { return ControlSocket.Socks.Password; }
    void SetSocksServer(const std::string& server) { SetSocks(&SocksSettings::Server, server); }
    void SetSocksPort(const std::string& port) { SetSocks(&SocksSettings::Port, port); }
    void SetSocksUserCode(const std::string& userCode) { SetSocks(&SocksSettings::UserCode, userCode); }
    void SetSocksPassword(const std::string& password) { SetSocks(&SocksSettings::Password, password); }

    TFtpState State() const { return State_; }
    bool IsConnected() const { return ControlSocket.State() != SocketState::Closed; }
    const std::string& LastReply() const { return LastReply_; }
    int ReplyCode() const { return ReplyCode_; }
    /// The first error text of the latest request, or why its start was refused.
    const std::string& ErrorMessage() const { return ErrorMessage_; }
    const std::string& ReplyDirName() const { return ReplyDirName_; }
    std::int64_t ReplySize() const { return ReplySize_; }
    /// Of the latest transfer, without the restart offset. A broken upload may have delivered less.
    std::int64_t TransferredBytes() const { return TransferredBytes_; }
    /// The server accepted the transfer command of the latest request. Until then a download's local file is untouched.
    bool TransferStarted() const { return Transfer.StartReplyFlag; }
    /// The latest download restarted inside its local file, or compared with ExpectedData, and the server sent other
    /// bytes than were expected there.
    bool TransferDiverged() const { return Transfer.Diverged; }
    /// The local file that the latest download opened.
    const std::optional<FileIdentity>& TransferredFile() const { return Transfer.LocalFile; }

    /// Ends both connections at once. A running request fails with 426, without an event if it had no connection yet.
    virtual void AbortSession();

    // One step each.
    virtual void BeginOpen();
    virtual void BeginUser();
    virtual void BeginPass();
    virtual void BeginQuit();
    virtual void BeginCwd();
    virtual void BeginCdup();
    virtual void BeginPwd();
    virtual void BeginSize();
    virtual void BeginMkd();
    virtual void BeginRmd();
    virtual void BeginDele();
    virtual void BeginRnfr();
    virtual void BeginRnto();
    virtual void BeginSyst();
    virtual void BeginQuote();
    virtual void BeginSendType();
    virtual void BeginTypeBinary();
    virtual void BeginTypeAscii();
    virtual void BeginRest();
    virtual void BeginPort();
    virtual void BeginRetr();
    virtual void BeginList();
    virtual void BeginNlst();
    virtual void BeginStor();
    virtual void BeginAppe();

    // Several steps; the first that fails ends the request.
    virtual void BeginConnect();
    virtual void BeginGet();
    virtual void BeginPut();
    virtual void BeginAppend();
    virtual void BeginDir();
    virtual void BeginLs();
    virtual void BeginRename();
    virtual void BeginRestGet();
    virtual void BeginRestPut();

    // Log in, do one thing and quit. One that fails leaves its connection open.
    virtual void BeginSessionGet();
    virtual void BeginSessionPut();
    virtual void BeginSessionAppend();
    virtual void BeginSessionDir();
    virtual void BeginSessionLs();
    virtual void BeginSessionSyst();
    virtual void BeginSessionSize();
    virtual void BeginSessionMkd();
    virtual void BeginSessionRmd();
    virtual void BeginSessionDele();
    virtual void BeginSessionQuote();
    virtual void BeginSessionRename();
    virtual void BeginSessionRestGet();
    virtual void BeginSessionRestPut();

signals:
    /// For waits only: comes at once, while the client is not yet ready.
    void RequestEnded(QPrivateSignal);

protected:
    /// Outlives its request, for whoever waits for it.
    struct RequestStatus {
        bool Ended = false;
        int Error = 0;
    };

    virtual void SendCommandLine(std::string cmd);
    virtual void FireDisplay(std::string msg);
    virtual void FireDisplayFile(std::string msg);
    virtual void FireReadyToTransmit(bool& cancel);
    virtual void FireError(std::string msg);
    virtual bool CheckProgress();
    virtual void ShowTransferStats();
    virtual void HandleBackgroundException(const std::exception& exception);

    /// The request that the operation started; none when it was refused.
    std::shared_ptr<const RequestStatus> StartRequest(StartOperation start);
    std::shared_ptr<const RequestStatus> LatestRequest() const { return Request; }
    /// Runs the OnRequestDone events that wait in the queue.
    void DeliverRequestDone();
    void AbortWith(const std::string& errorMessage);
    std::int64_t UploadBacklog() const { return DataSocket.Backlog(); }

private:
    using Continuation = void (TCustomFtpCli::*)();
    enum class Direction { None, Download, Upload };
    /// What a command that was sent has still to get.
    enum class Awaited { Nothing, AnyReply, FinalReply, TransferEnd };
    /// After a preliminary reply: the end of a transfer that it announced, or another command's final reply.
    static Awaited AwaitedAfter(int preliminary);

    /// A reply line on its way through the handlers. A nested event loop picks it up at the next stage, which keeps
    /// the lines in order.
    struct ReplyLine {
        enum { Done, Announced, Shown } Stage = Done;
        std::string Text;
        unsigned Step = 0;
    };

    struct TransferState {
        Direction Way = Direction::None;
        std::string Command;
        bool DataConnectedFlag = false;
        bool StartReplyFlag = false;
        bool UploadEofFlag = false;
        bool DataClosedFlag = false;
        bool FinalReplyFlag = false;
        bool InProgressHandler = false;
        bool Failed = false; ///< Whatever the server is going to say.
        int DataCloseError = 0;
        std::int64_t StartTick = 0;
        std::string Refusal{}; ///< Why the latest connection to the data port was turned away.
        /// Of a download that restarts inside its local file: the bytes that the file holds from the offset on and
        /// that have yet to arrive. They are compared, not written.
        std::int64_t HeldBytes = 0;
        /// Of a download that only compares.
        std::optional<std::string> Expected{};
        bool Diverged = false;
        FileVersion Source{}; ///< Of an upload's local file, as it was opened.
        /// Of a download's local file, as it was opened.
        std::optional<FileIdentity> LocalFile{};
    };

    // CustomFtpCli.cpp: how requests start and end. A bool result tells whether the step may go on.
    template <typename Handler, typename... Arguments>
    void Fire(const Handler& handler, Arguments&&... arguments)
    {
        try {
            if (handler)
                handler(arguments...);
        } catch (const std::exception& exception) {
            HandleBackgroundException(exception);
        }
    }
    void SetSocks(std::string SocksSettings::*setting, const std::string& value);
    bool Display(std::string msg);
    bool ChangeState(TFtpState state);
    bool ReportError(const std::string& msg);
    bool CheckIdle();
    bool CheckConnected(const std::string& complaint = "FTP component not connected");
    bool CheckSingleLine(const std::string& text);
    void KeepFirstErrorMessage(const std::string& text);
    void NoteFailure(int code, const std::string& text);
    void OpenRequest(TFtpRequest code);
    void StartStep(TFtpRequest code, TFtpStep step);
    void FinishRequest(int error);
    void EndRequest(int error, bool report = true);

    // ControlConnection.cpp
    void HostResolved(int error);
    void ControlConnected(int error);
    void FailOpening(int error, const std::string& reason);
    void ControlDataArrived();
    bool AdvanceReplyLine();
    void JudgeReplyLine();
    bool TakeLateReply(int code);
    void HandleGreeting();
    void ControlClosed(int error);

    // Commands.cpp
    void SendRequest(TFtpRequest code, TFtpStep step, const std::string& command, std::vector<int> accepted,
                     Continuation afterReply = nullptr);
    void AwaitReply(const std::string& command, Continuation handler);
    void HandleRequestReply();
    bool AcceptsReply(int code) const;
    void ExtractReplyData();
    void CloseAfterQuit();

    // Sequencer.cpp
    void StartStepSequence(TFtpRequest code, TFtpStepSet steps);
    bool CheckArguments(TFtpStepSet steps);
    void RunNextStep();
    bool PrepareStep(TFtpStep step);
    void RunStep(StartOperation start);

    // DataConnection.cpp: what both directions share.
    void ResetUnstartedTransfer();
    bool StartTransfer(TFtpRequest code, TFtpStep step, Direction way, const std::string& command);
    FileLock LocalFileLock() const;
    bool OpenDataConnection(int failureCode);
    void PassiveDataConnected(int error);
    void AcceptDataConnection();
    /// From what waits at the data port, the strangers turned away: the server's own connection, or an empty one when
    /// nothing more waits. None when a handler that ran meanwhile ended the step or took the port.
    std::optional<TDescriptor> TakeServersConnection();
    bool RefuseDataConnection(std::uint32_t peer);
    /// Turns away whatever waits at the data port of a transfer that has failed. False when a handler ended the step.
    bool RefuseWaitingConnections();
    void DataConnected();
    void HandleTransferStartReply();
    void HandleTransferEndReply();
    void DataClosed(int error);
    void CompleteTransfer();
    void BreakDataConnection(const std::string& note, const std::string& errorMessage = {});
    void FailTransfer(int code, const std::string& text, const std::string& note = {});
    void ReleaseTransfer(bool failed);

    // Download.cpp
    void StartDownload(TFtpRequest code, TFtpStep step, const std::string& dataCommandName);
    void StartReceiving();
    void DataReceived();
    bool PassHeldBytes(std::string_view& bytes);
    bool MatchesExpectedBytes(std::string_view& bytes);
    void ShowReceivedLines(std::string_view block);
    void FailWriting(const std::error_code& reason);

    // Upload.cpp
    void StartUpload(TFtpRequest code, TFtpStep step, const std::string& command);
    void StartSending();
    void SendNextBlock(int error);
    bool SourceChanged(bool atEnd) const;
    void DiscardIncomingData();

    TWSocket ControlSocket{this};
    TWSocket DataSocket{this};
    TFileStream LocalStream;

    char TypeChar = 'I';
    TFtpShareMode ShareMode_ = ftpShareExclusive;
    TFtpConnectionType ConnectionType_ = ftpDirect;
    bool PassiveMode = false;

    TFtpState State_ = ftpStateIdle;
    bool ConnectedFlag = false;
    std::shared_ptr<RequestStatus> Request = std::make_shared<RequestStatus>(RequestStatus{.Ended = true});
    std::shared_ptr<RequestStatus>* RequestReceiver = nullptr; ///< Set by StartRequest() until the start is decided.
    TFtpRequest RequestType = rqNone;
    int RequestError = 0;
    std::string ErrorMessage_;
    bool HasTransfer = false;

    TFtpStep CurrentStep = stepNone;
    TFtpStepSet StepSet;
    unsigned StepSerial = 0;   ///< Changes when a step starts or ends, so that code notices what a handler did.
    bool StartingStep = false; ///< The Begin... call that comes now is the sequencer's.
    std::string SavedReply;
    int SavedReplyCode = -1;

    ReplySplitter Replies;
    ReplyLine Line;
    std::string LastReply_;
    int ReplyCode_ = 0;
    Continuation FNext = nullptr;
    Continuation AfterReply = nullptr;
    std::vector<int> OkResponses;             ///< Empty for any code below 500.
    Awaited CommandAwaits = Awaited::Nothing; ///< Of the step's command.
    std::deque<Awaited> LateReplies;          ///< Of the commands of steps that have ended, oldest first.
    std::string ReplyDirName_;
    std::int64_t ReplySize_ = 0;
    std::string PasvReply;

    TransferState Transfer;
    std::int64_t TransferredBytes_ = 0;
};
