#include "ftp/CustomFtpCli.h"

#include <algorithm>

namespace {

using Client = TCustomFtpCli;

constexpr int PasswordNeeded = 331;
constexpr int RestartAccepted = 350;

struct StepEntry {
    TFtpStep Step;
    Client::StartOperation Start;
    std::string Client::*Argument = nullptr;
};

constexpr StepEntry StepsInOrder[] = {
    {stepOpen, &Client::BeginOpen},
    {stepUser, &Client::BeginUser, &Client::UserName},
    {stepPass, &Client::BeginPass, &Client::PassWord},
    {stepCwd, &Client::BeginCwd, &Client::HostDirName},
    {stepCdup, &Client::BeginCdup},
    {stepType, &Client::BeginSendType},
    {stepPort, &Client::BeginPort},
    {stepRest, &Client::BeginRest},
    {stepRetr, &Client::BeginRetr, &Client::HostFileName},
    {stepStor, &Client::BeginStor, &Client::HostFileName},
    {stepAppe, &Client::BeginAppe, &Client::HostFileName},
    {stepList, &Client::BeginList, &Client::HostFileName},
    {stepNlst, &Client::BeginNlst, &Client::HostFileName},
    {stepSyst, &Client::BeginSyst},
    {stepMkd, &Client::BeginMkd, &Client::HostFileName},
    {stepRmd, &Client::BeginRmd, &Client::HostFileName},
    {stepRnfr, &Client::BeginRnfr, &Client::HostFileName},
    {stepRnto, &Client::BeginRnto, &Client::LocalFileName},
    {stepSize, &Client::BeginSize, &Client::HostFileName},
    {stepDele, &Client::BeginDele, &Client::HostFileName},
    {stepPwd, &Client::BeginPwd},
    {stepQuote, &Client::BeginQuote, &Client::LocalFileName},
    {stepQuit, &Client::BeginQuit},
};

} // namespace

void TCustomFtpCli::StartStepSequence(TFtpRequest code, TFtpStepSet steps)
{
    const bool transfers = steps.Contains(stepPort);
    const std::int64_t offset = RestartOffset;
    if (transfers)
        ResetUnstartedTransfer();
    if (ConnectedFlag && steps.Contains(stepOpen)) {
        ReportError("FTP component already connected");
        return;
    }
    if (!CheckIdle() || (!steps.Contains(stepOpen) && !CheckConnected()) || !CheckArguments(steps))
        return;
    OpenRequest(code);
    RestartOffset = offset;
    HasTransfer = transfers;
    StepSet = steps;
    LastReply_.clear();
    RunNextStep();
}

// Each step checks its own command too, but by then the steps before it have been sent.
bool TCustomFtpCli::CheckArguments(TFtpStepSet steps)
{
    return std::ranges::all_of(StepsInOrder, [&](const StepEntry& entry) {
        return !steps.Contains(entry.Step) || !entry.Argument || CheckSingleLine(this->*entry.Argument);
    });
}

void TCustomFtpCli::RunNextStep()
{
    for (const StepEntry& entry : StepsInOrder) {
        if (!StepSet.Contains(entry.Step))
            continue;
        StepSet.Remove(entry.Step);
        if (PrepareStep(entry.Step))
            return RunStep(entry.Start);
    }
    EndRequest(0);
}

// False for a step that is not needed. CurrentStep is still the one before it.
bool TCustomFtpCli::PrepareStep(TFtpStep step)
{
    switch (step) {
    case stepPass:
        return ReplyCode_ == PasswordNeeded;
    case stepCwd:
        return !HostDirName.empty();
    case stepRetr:
    case stepStor:
        // Unless the server has agreed to the offset, it starts at the beginning of the file, and so must we.
        if (CurrentStep != stepRest || ReplyCode_ != RestartAccepted)
            RestartOffset = 0;
        return true;
    case stepQuit:
        SavedReply = LastReply_;
        SavedReplyCode = ReplyCode_;
        return true;
    default:
        return true;
    }
}

// A step that cannot start ends the request. The first tells its caller, as any misuse does; a later one has none.
void TCustomFtpCli::RunStep(StartOperation start)
{
    const bool first = CurrentStep == stepNone;
    const unsigned before = StepSerial;
    const auto endIfRefused = [&](const std::string& reason) {
        StartingStep = false;
        if (StepSerial == before) {
            NoteFailure(FtpLocalError, reason);
            EndRequest(FtpLocalError, !first);
        }
    };
    try {
        StartingStep = true;
        (this->*start)();
        endIfRefused({});
    } catch (const std::exception& refusal) {
        endIfRefused(refusal.what());
        if (first)
            throw;
        HandleBackgroundException(refusal);
    }
}
