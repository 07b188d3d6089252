/*
 * Turns each high-level request into a request code and a set of steps, and hands both to
 * StartStepSequence, which does the rest. The plain methods name just the steps of their own
 * command, so they count on a control connection that is already open and logged in, and they
 * leave it open. The session methods pass their steps through Session, which makes one call cover
 * everything from connecting to quitting.
 */
#include "ftp/CustomFtpCli.h"

namespace {

constexpr TFtpStepSet Login{stepOpen, stepUser, stepPass};

// Wraps the given steps in a login and a quit: Session({stepSyst}) holds stepOpen, stepUser,
// stepPass, stepSyst and stepQuit. It must not be used for work on a connection that has to stay
// open afterwards.
constexpr TFtpStepSet Session(TFtpStepSet work)
{
    return Login + work + TFtpStepSet{stepQuit};
}

} // namespace

void TCustomFtpCli::BeginConnect()
{
    StartStepSequence(rqConnect, Login);
}

void TCustomFtpCli::BeginGet()
{
    StartStepSequence(rqGet, {stepPort, stepRetr});
}

void TCustomFtpCli::BeginPut()
{
    StartStepSequence(rqPut, {stepPort, stepStor});
}

void TCustomFtpCli::BeginAppend()
{
    StartStepSequence(rqAppend, {stepPort, stepAppe});
}

void TCustomFtpCli::BeginDir()
{
    StartStepSequence(rqDir, {stepPort, stepList});
}

void TCustomFtpCli::BeginLs()
{
    StartStepSequence(rqLs, {stepPort, stepNlst});
}

void TCustomFtpCli::BeginRename()
{
    StartStepSequence(rqRename, {stepRnfr, stepRnto});
}

void TCustomFtpCli::BeginRestGet()
{
    // In FTP a REST offset counts for the transfer command that follows it, so stepRest has to be
    // in the same set as stepRetr.
    StartStepSequence(rqRestGet, {stepPort, stepRest, stepRetr});
}

void TCustomFtpCli::BeginRestPut()
{
    StartStepSequence(rqRestPut, {stepPort, stepRest, stepStor});
}

void TCustomFtpCli::BeginSessionGet()
{
    StartStepSequence(rqSessionGet, Session({stepCwd, stepType, stepPort, stepRetr}));
}

void TCustomFtpCli::BeginSessionPut()
{
    StartStepSequence(rqSessionPut, Session({stepCwd, stepType, stepPort, stepStor}));
}

void TCustomFtpCli::BeginSessionAppend()
{
    StartStepSequence(rqSessionPut, Session({stepCwd, stepType, stepPort, stepAppe}));
}

void TCustomFtpCli::BeginSessionDir()
{
    StartStepSequence(rqSessionDir, Session({stepCwd, stepPort, stepList}));
}

void TCustomFtpCli::BeginSessionLs()
{
    StartStepSequence(rqSessionLs, Session({stepCwd, stepPort, stepNlst}));
}

void TCustomFtpCli::BeginSessionSyst()
{
    StartStepSequence(rqSessionSyst, Session({stepSyst}));
}

void TCustomFtpCli::BeginSessionSize()
{
    StartStepSequence(rqSize, Session({stepCwd, stepSize}));
}

void TCustomFtpCli::BeginSessionMkd()
{
    StartStepSequence(rqSessionMkd, Session({stepCwd, stepMkd}));
}

void TCustomFtpCli::BeginSessionRmd()
{
    StartStepSequence(rqSessionRmd, Session({stepCwd, stepRmd}));
}

void TCustomFtpCli::BeginSessionDele()
{
    StartStepSequence(rqSessionDele, Session({stepCwd, stepDele}));
}

void TCustomFtpCli::BeginSessionQuote()
{
    StartStepSequence(rqSessionQuote, Session({stepCwd, stepQuote}));
}

void TCustomFtpCli::BeginSessionRename()
{
    StartStepSequence(rqSessionRename, Session({stepCwd, stepRnfr, stepRnto}));
}

void TCustomFtpCli::BeginSessionRestGet()
{
    StartStepSequence(rqSessionRestGet, Session({stepCwd, stepType, stepPort, stepRest, stepRetr}));
}

void TCustomFtpCli::BeginSessionRestPut()
{
    StartStepSequence(rqSessionRestPut, Session({stepCwd, stepType, stepPort, stepRest, stepStor}));
}
