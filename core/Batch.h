#pragma once

#include "core/OperationState.h"
#include "core/Waiting.h"

#include <functional>
#include <string>

struct Session;

enum class Attempt {
    Done,
    Failed,
    /// Nothing was tried, since a question came between. What was checked before it must be checked again.
    Repeat,
};

/// An operation of many steps over a connection that may break. It is nameless until `Begin`, so that the command
/// can ask its questions first.
class Batch
{
public:
    static constexpr int MostTries = 3;

    explicit Batch(Session& session);

    void Begin(Op name);

    /// Cancelled, or the connection is gone for good. No further step may run.
    bool Stopped() const { return IsCancelled() || Disconnected; }
    bool IsCancelled() const { return Running.AbortRequested(); }

    /// Runs the step until it is done, waiting for a reconnect where needed. False when the batch has stopped, or
    /// when the step has failed too often; `what` then names it in the log. `gotFurther` is asked after each failure
    /// and returns true when that try is not to count.
    bool Try(const std::string& what, const std::function<Attempt()>& step,
             const std::function<bool()>& gotFurther = {});

    /// For a command whose refusal is final: only a lost connection makes it run again.
    void RunOnce(const std::string& what, const std::function<void()>& command);

    /// Keeps the window alive between steps that never wait for the server.
    void Breathe() { Pace.YieldIfDue(); }

    /// Makes sure that the server is in the folder that was on screen when the command was given, and that its
    /// path is known. With `ask`, the server is asked even when it has already told.
    bool FindStartFolder(bool ask = true);
    const std::string& StartRemoteDir() const { return StartRemoteDir_; }

    /// Enters the start folder again and lists it, if there is a connection to do that with.
    void ReturnToStart();

private:
    bool AwaitConnection();

    Session& Link;
    Operation Running;
    Pacer Pace;
    std::string StartRemoteDir_;
    const bool StartConfirmed;
    const int StartConnection;
    bool Disconnected = false;
};
