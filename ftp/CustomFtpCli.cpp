#include "ftp/CustomFtpCli.h"

#include <QCoreApplication>
#include <QScopeGuard>

TCustomFtpCli::TCustomFtpCli(QObject* owner) : TComponent(owner)
{
    ControlSocket.OnLookupDone = [this](int error) { HostResolved(error); };
    ControlSocket.OnSessionConnected = [this](int error) { ControlConnected(error); };
    ControlSocket.OnDataAvailable = [this](int) { ControlDataArrived(); };
    ControlSocket.OnSessionClosed = [this](int error) { ControlClosed(error); };

    DataSocket.OnSessionAvailable = [this](int) { AcceptDataConnection(); };
    DataSocket.OnSessionConnected = [this](int error) { PassiveDataConnected(error); };
    DataSocket.OnDataAvailable = [this](int) {
        Transfer.Way == Direction::Download ? DataReceived() : DiscardIncomingData();
    };
    DataSocket.OnDataSent = [this](int error) { SendNextBlock(error); };
    DataSocket.OnSessionClosed = [this](int error) { DataClosed(error); };
}

void TCustomFtpCli::SetShareMode(TFtpShareMode mode)
{
    ShareMode_ = mode <= ftpShareDenyNone ? mode : ftpShareExclusive;
}

void TCustomFtpCli::SetConnectionType(TFtpConnectionType type)
{
    if (ConnectedFlag) {
        ReportError("FTP component connected");
        return;
    }
    ConnectionType_ = type <= ftpSocks5 ? type : ftpDirect;
    PassiveMode = PassiveMode || ConnectionType_ != ftpDirect;
    SocksSettings& socks = ControlSocket.Socks;
    socks.Authenticate = ConnectionType_ >= ftpSocks4;
    if (socks.Authenticate)
        socks.Level = type == ftpSocks4 ? SocksLevel::V4 : type == ftpSocks4A ? SocksLevel::V4A : SocksLevel::V5;
    DataSocket.Socks = socks;
}

void TCustomFtpCli::SetSocks(std::string SocksSettings::*setting, const std::string& value)
{
    DataSocket.Socks.*setting = ControlSocket.Socks.*setting = value;
}

void TCustomFtpCli::FireDisplay(std::string msg)
{
    Fire(OnDisplay, msg);
}

void TCustomFtpCli::FireDisplayFile(std::string msg)
{
    Fire(OnDisplayFile, msg);
}

void TCustomFtpCli::FireReadyToTransmit(bool& cancel)
{
    Fire(OnReadyToTransmit, cancel);
}

void TCustomFtpCli::FireError(std::string msg)
{
    Fire(OnFtpError, msg);
}

void TCustomFtpCli::HandleBackgroundException(const std::exception& exception)
{
    bool canClose = true;
    try {
        if (OnBgException)
            OnBgException(exception, canClose);
    } catch (const std::exception&) {
        // There is nobody left to tell.
    }
}

bool TCustomFtpCli::Display(std::string msg)
{
    const unsigned step = StepSerial;
    FireDisplay(std::move(msg));
    return step == StepSerial;
}

bool TCustomFtpCli::ChangeState(TFtpState state)
{
    const unsigned step = StepSerial;
    if (std::exchange(State_, state) != state)
        Fire(OnStateChange);
    return step == StepSerial;
}

// Always false, for the checks below.
bool TCustomFtpCli::ReportError(const std::string& msg)
{
    RequestReceiver = nullptr;
    if (std::exchange(StartingStep, false) || Request->Ended)
        ErrorMessage_ = msg;
    if (Request->Ended)
        Transfer = {};
    if (!OnFtpError)
        throw FtpException(msg);
    FireError(msg);
    return false;
}

bool TCustomFtpCli::CheckIdle()
{
    const bool idle = State_ == ftpStateIdle || State_ == ftpStateStepIdle;
    return (idle && (Request->Ended || StartingStep)) || ReportError("FTP component not ready");
}

bool TCustomFtpCli::CheckConnected(const std::string& complaint)
{
    return ConnectedFlag || ReportError(complaint);
}

// A line break in a name would smuggle a second command in.
bool TCustomFtpCli::CheckSingleLine(const std::string& text)
{
    using namespace std::string_view_literals;
    return text.find_first_of("\r\n\0"sv) == std::string::npos ||
           ReportError("Line break or NUL character in FTP command");
}

void TCustomFtpCli::KeepFirstErrorMessage(const std::string& text)
{
    if (ErrorMessage_.empty())
        ErrorMessage_ = text;
}

void TCustomFtpCli::NoteFailure(int code, const std::string& text)
{
    RequestError = ReplyCode_ = code;
    KeepFirstErrorMessage(text);
}

std::shared_ptr<const TCustomFtpCli::RequestStatus> TCustomFtpCli::StartRequest(StartOperation start)
{
    // By the time the operation returns, its handlers may have ended the request and run others.
    std::shared_ptr<RequestStatus> started;
    RequestReceiver = &started;
    const QScopeGuard forget([this] { RequestReceiver = nullptr; });
    (this->*start)();
    return started;
}

void TCustomFtpCli::OpenRequest(TFtpRequest code)
{
    Request = std::make_shared<RequestStatus>();
    if (RequestReceiver)
        *std::exchange(RequestReceiver, nullptr) = Request;
    RequestType = code;
    RequestError = 0;
    ErrorMessage_.clear();
    CurrentStep = stepNone;
    SavedReplyCode = -1;
    HasTransfer = false;
    Transfer = {};
}

void TCustomFtpCli::StartStep(TFtpRequest code, TFtpStep step)
{
    if (!std::exchange(StartingStep, false))
        OpenRequest(code);
    CurrentStep = step;
    ++StepSerial;
}

// Ends the step, and with it the request unless the step succeeded and more are planned.
void TCustomFtpCli::FinishRequest(int error)
{
    if (Request->Ended)
        return;
    ++StepSerial;
    FNext = nullptr;
    if (const Awaited awaited = std::exchange(CommandAwaits, Awaited::Nothing); awaited != Awaited::Nothing)
        LateReplies.push_back(awaited);
    ControlSocket.Resume();
    if (error || StepSet.Empty())
        EndRequest(error);
    else if (ChangeState(ftpStateStepIdle))
        RunNextStep();
}

void TCustomFtpCli::EndRequest(int error, bool report)
{
    ++StepSerial;
    StepSet = {};
    *Request = {.Ended = true, .Error = error};
    if (HasTransfer || error)
        ReleaseTransfer(error != 0);
    if (HasTransfer)
        RestartOffset = 0;
    if (SavedReplyCode >= 0) {
        LastReply_ = SavedReply;
        ReplyCode_ = SavedReplyCode;
    }
    if (report) {
        QMetaObject::invokeMethod(
            this, [this, code = RequestType, error] { Fire(OnRequestDone, code, error); }, Qt::QueuedConnection);
    }
    emit RequestEnded({});
    ChangeState(ftpStateIdle);
}

void TCustomFtpCli::DeliverRequestDone()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
