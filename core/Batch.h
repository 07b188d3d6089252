#pragma once

#include "core/OperationState.h"
#include "core/Waiting.h"

#include <functional>
#include <map>
#include <string>

struct Session;

enum class Attempt {
    Done,
    Failed,
    /// Nothing was tried, since a question came between. What was checked before it must be checked again.
    Repeat,
};

/// What the server must say about a folder that it has entered.
enum class Arrival {
    /// The very path.
    Exact,
    /// Anything, as a link may lead elsewhere, except a folder that the path leads through.
    FollowsLinks,
};

/// An operation of many steps over a connection that may break. It is shown under its name from the start, but runs
/// under it only from `Begin`, so that the command can ask its questions first: a reconnect meanwhile resumes
/// nothing, and a cancel has nothing to close the connection for.
class Batch
{
public:
    static constexpr int MostTries = 3;

    Batch(Session& session, Op name);
    ~Batch();

    void Begin();

    /// Cancelled, or the connection is gone for good. No further step may run.
    bool Stopped() const { return IsCancelled() || Disconnected; }
    bool IsCancelled() const { return Running.AbortRequested(); }

    /// Runs the step until it is done, waiting for a reconnect where needed. False when the batch has stopped, or
    /// when the step has failed too often; `what` then names it in the log. `gotFurther` is asked after each failure
    /// and returns true when that try is not to count.
    bool Try(const std::string& what, const std::function<Attempt()>& step,
             const std::function<bool()>& gotFurther = {});

    /// For a step that fails for a reason that the FTP client doesn't know.
    Attempt Fail(std::string reason);

    /// For a command whose refusal is final: only a lost connection makes it run again.
    void RunOnce(const std::string& what, const std::function<void()>& command);

    /// Keeps the window alive between steps that never wait for the server.
    void Breathe() { Pace.YieldIfDue(); }

    /// Makes sure that the server is in the folder that was on screen when the command was given, and that its
    /// path is known. With `ask`, the server is asked even when it has already told.
    bool FindStartFolder(bool ask = true);
    const std::string& StartRemoteDir() const { return StartRemoteDir_; }

    /// Whether the server is surely in the folder: it arrived there, over the present connection.
    bool IsIn(const std::string& path) const;

    /// Changes to the folder of that absolute path, and has the server confirm it.
    bool Enter(const std::string& path, Arrival demand);

    /// The two halves of Enter, for a caller whose listing asks the server in between.
    bool ChangeDir(const std::string& path);
    bool ConfirmArrival(const std::string& path, Arrival demand);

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
    std::string FailureReason;

    /// What the server called each folder entered, by its path with a slash at the end.
    std::map<std::string, std::string> ServersNames;
    std::string EnteredPath;
    int EnteredOnConnection = 0;
};
