#pragma once

#include "ftp/CustomFtpCli.h"

/// The FTP client with blocking operations.
///
/// Each starts a request and sleeps in the event loop until that request has ended, so input, timers and the
/// client's events run inside the call. The result is true exactly when the call's own request succeeded, whatever
/// handlers did meanwhile. A refused start is false at once and throws nothing.
class TFtpClient : public TCustomFtpCli
{
public:
    using TCustomFtpCli::TCustomFtpCli;

    /// Seconds after which a wait aborts the session with "426 Timeout"; no limit when not positive. They count from
    /// the start of the wait and anew whenever data moves. Time for which a handler holds the wait up doesn't count.
    int Timeout = 15;
    /// The wait leaves the user's input in the queue.
    bool MultiThreaded = false;

    bool Connect() { return RunBlocking(&TFtpClient::BeginConnect); }
    bool Cwd() { return RunBlocking(&TFtpClient::BeginCwd); }
    bool Pwd() { return RunBlocking(&TFtpClient::BeginPwd); }
    bool Cdup() { return RunBlocking(&TFtpClient::BeginCdup); }
    bool SendType() { return RunBlocking(&TFtpClient::BeginSendType); }
    bool Get() { return RunBlocking(&TFtpClient::BeginGet); }
    bool Put() { return RunBlocking(&TFtpClient::BeginPut); }
    bool Append() { return RunBlocking(&TFtpClient::BeginAppend); }
    bool Quit() { return RunBlocking(&TFtpClient::BeginQuit); }
    bool Dir() { return RunBlocking(&TFtpClient::BeginDir); }
    bool Mkd() { return RunBlocking(&TFtpClient::BeginMkd); }
    bool Rename() { return RunBlocking(&TFtpClient::BeginRename); }
    bool Dele() { return RunBlocking(&TFtpClient::BeginDele); }
    bool Rmd() { return RunBlocking(&TFtpClient::BeginRmd); }
    bool Size() { return RunBlocking(&TFtpClient::BeginSize); }
    bool RestGet() { return RunBlocking(&TFtpClient::BeginRestGet); }
    bool Quote() { return RunBlocking(&TFtpClient::BeginQuote); }
    /// Returns at once, and cannot fail.
    bool Abort();

    virtual bool RunBlocking(StartOperation start);
    /// The last blocking call ended the session itself, since the server had let its time pass in silence.
    bool TimedOut() const { return TimedOut_; }
    /// Waits for the latest request. When the application is quitting, it ends as by a time-out.
    virtual bool WaitForRequest();

protected:
    bool CheckProgress() override;

private:
    bool SleepUntilEnded(const RequestStatus& request);

    bool BlockMoved = false;
    bool TimedOut_ = false;
};
