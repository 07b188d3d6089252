#include "ftp/CustomFtpCli.h"

#include <algorithm>

namespace {

constexpr int EnteringPassiveMode = 227;
constexpr int FirstPermanentError = 500;
constexpr int RestartAccepted = 350;

} // namespace

void TCustomFtpCli::BeginUser()
{
    if (UserName.empty())
        ReportError("UserName emtpy");
    else
        SendRequest(rqUser, stepUser, "USER " + UserName + (ConnectionType_ == ftpProxy ? "@" + HostName : ""),
                    {331, 230});
}

void TCustomFtpCli::BeginPass()
{
    if (PassWord.empty())
        ReportError("Password emtpy");
    else
        SendRequest(rqPass, stepPass, "PASS " + PassWord, {230});
}

void TCustomFtpCli::BeginCwd()
{
    if (HostDirName.empty())
        ReportError("HostDirName emtpy");
    else
        SendRequest(rqCwd, stepCwd, "CWD " + HostDirName, {200, 250, 257});
}

void TCustomFtpCli::BeginQuit()
{
    SendRequest(rqQuit, stepQuit, "QUIT", {221}, &TCustomFtpCli::CloseAfterQuit);
}

void TCustomFtpCli::BeginCdup()
{
    SendRequest(rqCdup, stepCdup, "CDUP", {250});
}

void TCustomFtpCli::BeginPwd()
{
    SendRequest(rqPwd, stepPwd, "PWD", {250, 257});
}

void TCustomFtpCli::BeginSize()
{
    ReplySize_ = 0;
    SendRequest(rqSize, stepSize, "SIZE " + HostFileName, {213});
}

void TCustomFtpCli::BeginMkd()
{
    SendRequest(rqMkd, stepMkd, "MKD " + HostFileName, {257});
}

void TCustomFtpCli::BeginRmd()
{
    SendRequest(rqRmd, stepRmd, "RMD " + HostFileName, {250, 257});
}

void TCustomFtpCli::BeginDele()
{
    SendRequest(rqDele, stepDele, "DELE " + HostFileName, {250, 257});
}

void TCustomFtpCli::BeginRnfr()
{
    SendRequest(rqRnfr, stepRnfr, "RNFR " + HostFileName, {350});
}

void TCustomFtpCli::BeginRnto()
{
    SendRequest(rqRnto, stepRnto, "RNTO " + LocalFileName, {200, 250, 257});
}

void TCustomFtpCli::BeginSyst()
{
    SendRequest(rqSyst, stepSyst, "SYST", {215});
}

void TCustomFtpCli::BeginQuote()
{
    SendRequest(rqQuote, stepQuote, std::string(LocalFileName), {});
}

void TCustomFtpCli::BeginSendType()
{
    SendRequest(rqType, stepType, std::string("TYPE ") + TypeChar, {200});
}

void TCustomFtpCli::BeginTypeBinary()
{
    SetBinary(true);
    BeginSendType();
}

void TCustomFtpCli::BeginTypeAscii()
{
    SetBinary(false);
    BeginSendType();
}

void TCustomFtpCli::BeginRest()
{
    if (!CheckIdle())
        return;
    const bool resumesUpload = StartingStep && StepSet.Contains(stepStor);
    if (!resumesUpload && !Options.Contains(ftpNoAutoResumeAt))
        RestartOffset = LocalFileSize(LocalFileName);
    // Only 350 takes the offset. A transfer after any other reply would begin at byte 0, and a download would then
    // write the whole file over the local one that it was to continue.
    if (RestartOffset > 0)
        return SendRequest(rqRest, stepRest, "REST " + std::to_string(RestartOffset), {RestartAccepted});
    StartStep(rqRest, stepRest);
    FinishRequest(0);
}

void TCustomFtpCli::SendRequest(TFtpRequest code, TFtpStep step, const std::string& command, std::vector<int> accepted,
                                Continuation afterReply)
{
    if (!CheckIdle() || !CheckConnected() || !CheckSingleLine(command))
        return;
    StartStep(code, step);
    OkResponses = std::move(accepted);
    AfterReply = afterReply;
    AwaitReply(command, &TCustomFtpCli::HandleRequestReply);
}

void TCustomFtpCli::AwaitReply(const std::string& command, Continuation handler)
{
    FNext = handler;
    if (ChangeState(ftpStateAwaitReply))
        SendCommandLine(command);
}

void TCustomFtpCli::HandleRequestReply()
{
    if (AcceptsReply(ReplyCode_))
        ExtractReplyData();
    else
        NoteFailure(ReplyCode_, LastReply_);
    if (AfterReply)
        (this->*AfterReply)();
    else
        FinishRequest(RequestError);
}

// Whether the waiting command succeeds with this final reply. A transfer command succeeds only after a preliminary
// reply, which has settled every earlier command's account by then.
bool TCustomFtpCli::AcceptsReply(int code) const
{
    if (FNext != &TCustomFtpCli::HandleRequestReply)
        return false;
    return OkResponses.empty() ? code < FirstPermanentError : std::ranges::count(OkResponses, code) > 0;
}

void TCustomFtpCli::ExtractReplyData()
{
    std::string_view text = LastReply_;
    ParseInteger(text);
    if (PassiveMode && ReplyCode_ == EnteringPassiveMode)
        PasvReply = LastReply_;
    if (CurrentStep == stepSize)
        ReplySize_ = ParseInteger(text);
    else if (TFtpStepSet{stepCwd, stepMkd, stepPwd, stepCdup}.Contains(CurrentStep))
        ReplyDirName_ = ParseQuotedName(text);
}

void TCustomFtpCli::CloseAfterQuit()
{
    ControlSocket.Close();
}
