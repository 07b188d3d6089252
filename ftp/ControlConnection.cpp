#include "ftp/CustomFtpCli.h"

#include <algorithm>
#include <array>

namespace {

constexpr int FirstCompletionCode = 200; // a lower code promises another reply
constexpr int ServiceReady = 220;

/// What a transfer that has been announced with a preliminary reply can end with: done, the service going away, the
/// data connection failing or broken, or the file system failing on the way.
bool EndsTransfer(int code)
{
    constexpr std::array codes = {226, 250, 421, 425, 426, 450, 451, 452, 551, 552};
    return std::ranges::find(codes, code) != codes.end();
}

std::string DescribeSocketError(int error)
{
    return SocketErrorText(error) + " (Winsock error #" + std::to_string(error) + ")";
}

} // namespace

void TCustomFtpCli::BeginOpen()
{
    if (!CheckIdle())
        return;
    if (ConnectedFlag) {
        ReportError("FTP component already connected");
        return;
    }
    StartStep(rqOpen, stepOpen);
    if (!ChangeState(ftpStateResolving))
        return;
    try {
        ControlSocket.Lookup(ConnectionType_ == ftpProxy ? ProxyServer : HostName);
    } catch (const ESocketException& refusal) {
        NoteFailure(FtpLocalError, refusal.what());
        EndRequest(FtpLocalError, false);
        throw;
    }
}

void TCustomFtpCli::HostResolved(int error)
{
    if (error)
        return FailOpening(error, DescribeSocketError(error));
    ControlSocket.Addr = ControlSocket.DnsResult();
    ControlSocket.Port = Port;
    if (!ChangeState(ftpStateAwaitGreeting))
        return;
    try {
        ControlSocket.Connect();
    } catch (const ESocketException& refusal) {
        FailOpening(FtpLocalError, std::string("ESocketException: ") + refusal.what());
    }
}

void TCustomFtpCli::ControlConnected(int error)
{
    if (error)
        FailOpening(error, DescribeSocketError(error));
    else
        ConnectedFlag = true;
}

void TCustomFtpCli::FailOpening(int error, const std::string& reason)
{
    LastReply_ = "500 " + reason;
    NoteFailure(FtpLocalError, LastReply_);
    FinishRequest(error);
}

void TCustomFtpCli::SendCommandLine(std::string cmd)
{
    const unsigned step = StepSerial;
    Fire(OnCommand, cmd);
    if (step != StepSerial || !Display(cmd.starts_with("PASS ") ? "> PASS **********" : "> " + cmd))
        return;
    CommandAwaits = Awaited::AnyReply;
    ControlSocket.Send(cmd + "\r\n");
}

void TCustomFtpCli::ControlDataArrived()
{
    std::array<char, ReplySplitter::Capacity> block;
    const int count = ControlSocket.Receive({block.data(), Replies.Room()});
    if (count > 0)
        Replies.Append({block.data(), static_cast<std::size_t>(count)});
    while (AdvanceReplyLine()) {
    }
    if (Replies.Room() == 0)
        ControlSocket.Close();
}

// False when there is no whole line left.
bool TCustomFtpCli::AdvanceReplyLine()
{
    switch (Line.Stage) {
    case ReplyLine::Done:
        if (auto text = Replies.TakeLine(Options.Contains(ftpAcceptLF))) {
            LastReply_ = *text;
            Line = {ReplyLine::Announced, std::move(*text), StepSerial};
            Fire(OnResponse);
            return true;
        }
        return false;
    case ReplyLine::Announced:
        Line.Stage = ReplyLine::Shown;
        if (State_ != ftpStateAwaitReply || FinalReplyCode(Line.Text))
            FireDisplay("< " + Line.Text);
        return true;
    case ReplyLine::Shown:
        Line.Stage = ReplyLine::Done;
        JudgeReplyLine();
        return true;
    }
    return false;
}

void TCustomFtpCli::JudgeReplyLine()
{
    const auto code = FinalReplyCode(Line.Text);
    if (!code)
        return;
    if (TakeLateReply(*code))
        return;
    if (Line.Step != StepSerial || (State_ != ftpStateAwaitGreeting && State_ != ftpStateAwaitReply))
        return;
    ReplyCode_ = *code;
    if (CommandAwaits != Awaited::Nothing)
        CommandAwaits = *code >= FirstCompletionCode ? Awaited::Nothing : AwaitedAfter(*code);
    if (State_ == ftpStateAwaitGreeting)
        HandleGreeting();
    else if (FNext)
        (this->*FNext)();
    else
        Fire(TNotifyEvent([this] { ReportError("Program error: FNext is nil"); }));
}

// Replies come in the order of the commands, and each command gets a final reply, after preliminary ones or without.
// Only, a server may give up on a transfer that it has announced and go on to the next command without a word: so once
// all that earlier commands could still get is their final replies, a reply with which the waiting command succeeds,
// or one that cannot end a transfer at all, is its own. A raw command succeeds with any code below 500, so that its
// code shows nothing: taken for its own, the end of the transfer would hand every later command the reply of the one
// before.
bool TCustomFtpCli::TakeLateReply(int code)
{
    if (LateReplies.empty())
        return false;
    const bool completes = code >= FirstCompletionCode;
    const auto unanswered = std::ranges::find(LateReplies, Awaited::AnyReply);
    const bool succeedsWith = AcceptsReply(code) && !OkResponses.empty();
    const bool ownReply = completes
                              ? succeedsWith || (LateReplies.front() == Awaited::TransferEnd && !EndsTransfer(code))
                              : CommandAwaits == Awaited::AnyReply;
    if (unanswered == LateReplies.end() && CommandAwaits != Awaited::Nothing && ownReply) {
        LateReplies.clear();
        return false;
    }
    if (completes) {
        LateReplies.pop_front();
    } else if (unanswered != LateReplies.end()) {
        *unanswered = AwaitedAfter(code);
        LateReplies.erase(LateReplies.begin(), unanswered);
    }
    return true;
}

void TCustomFtpCli::HandleGreeting()
{
    if (ReplyCode_ < FirstCompletionCode)
        return; // a promise: the greeting that counts comes later
    if (ReplyCode_ != ServiceReady) {
        NoteFailure(ReplyCode_, LastReply_);
        return ControlSocket.Close();
    }
    const unsigned step = StepSerial;
    if (ChangeState(ftpStateConnected))
        Fire(OnSessionConnected, 0);
    if (step == StepSerial)
        FinishRequest(0);
}

void TCustomFtpCli::ControlClosed(int error)
{
    ConnectedFlag = false;
    Replies.Clear();
    Line = {};
    CommandAwaits = Awaited::Nothing;
    LateReplies.clear();
    ReleaseTransfer(true);
    if (State_ == ftpStateAborting)
        return Fire(OnSessionClosed, error);

    const auto request = Request;
    if (!request->Ended && RequestError == 0 && CurrentStep != stepQuit)
        NoteFailure(FtpAborted, "426 Connection closed.");
    ChangeState(ftpStateClosed);
    Fire(OnSessionClosed, error);
    if (State_ == ftpStateClosed)
        ChangeState(ftpStateStepIdle);
    if (!request->Ended)
        FinishRequest(RequestError);
}

void TCustomFtpCli::AbortSession()
{
    if (State_ == ftpStateAborting)
        return;
    const bool running = !Request->Ended;
    const bool opening = !ConnectedFlag && (State_ == ftpStateResolving || State_ == ftpStateAwaitGreeting);
    // A request whose connection is just closing has its outcome already.
    if (running && RequestError == 0 && (ConnectedFlag || opening))
        NoteFailure(FtpAborted, "426 Operation aborted.");
    ReleaseTransfer(true);
    ControlSocket.Pause();
    if (opening)
        ControlSocket.Close();
    ChangeState(ftpStateAborting);
    ControlSocket.Close();
    if (running)
        EndRequest(RequestError, !opening);
    else
        ChangeState(ftpStateIdle);
}

void TCustomFtpCli::AbortWith(const std::string& errorMessage)
{
    AbortSession();
    ErrorMessage_ = errorMessage;
    ReplyCode_ = FtpAborted;
}
