#include "core/Batch.h"

#include "core/LocalFiles.h"
#include "core/Session.h"

Batch::Batch(Session& session, Op name)
    : Link(session),
      Running(session.State),
      StartRemoteDir_(session.Folder.CurrentRemoteDir()),
      StartConfirmed(session.Folder.IsConfirmed()),
      StartConnection(session.Ftp.ConnectionNumber())
{
    Running.ShowAs(name);
}

Batch::~Batch()
{
    if (Disconnected || Running.Cause() == AbortCause::Disconnected || Running.Cause() == AbortCause::Refused)
        Link.LogStopped(Running.Name(), Running.Cause());
}

void Batch::Begin()
{
    Link.Progress.Reset();
    Link.Connection.LoadReconnectAttempts();
    Running.SetName(Running.ShownName());
}

bool Batch::Try(const std::string& what, const std::function<Attempt()>& step, const std::function<bool()>& gotFurther)
{
    std::string reason;
    for (int failures = 0; failures < MostTries;) {
        if (!AwaitConnection())
            return false;
        Link.Ftp.TakeLastError();
        FailureReason.clear();
        const Attempt outcome = step();
        if (outcome == Attempt::Done)
            return true;
        if (outcome == Attempt::Repeat)
            continue;

        reason = FailureReason.empty() ? Link.Ftp.TakeLastError() : FailureReason;
        if (reason.empty())
            reason = Link.Ftp.IsOpen() ? "unexpected answer from the server" : "the connection was lost";
        if (!AwaitConnection())
            return false;
        if (!gotFurther || !gotFurther())
            ++failures;
    }
    Link.Logbook.AddLog("$Given up: " + what + " (" + reason + ")");
    return false;
}

Attempt Batch::Fail(std::string reason)
{
    FailureReason = std::move(reason);
    return Attempt::Failed;
}

void Batch::RunOnce(const std::string& what, const std::function<void()>& command)
{
    Try(what, [&] {
        command();
        return Link.Ftp.IsOpen() ? Attempt::Done : Attempt::Failed;
    });
}

bool Batch::FindStartFolder(bool ask)
{
    const bool found = Try("the server does not confirm the current folder", [&] {
        bool sure = false;
        if (Link.Ftp.ConnectionNumber() == StartConnection)
            sure = (StartConfirmed && !ask) || Link.Folder.Locate();
        else
            sure = StartConfirmed && Enter(StartRemoteDir_, Arrival::Exact);
        return sure ? Attempt::Done : Attempt::Failed;
    });
    if (!found)
        return false;
    StartRemoteDir_ = Link.Folder.CurrentRemoteDir();
    return ConfirmArrival(StartRemoteDir_, Arrival::Exact);
}

bool Batch::IsIn(const std::string& path) const
{
    return Link.Ftp.IsOpen() && Link.Ftp.ConnectionNumber() == EnteredOnConnection && JoinPath(path, "") == EnteredPath;
}

bool Batch::Enter(const std::string& path, Arrival demand)
{
    return ChangeDir(path) && Link.Folder.Locate() && ConfirmArrival(path, demand);
}

bool Batch::ChangeDir(const std::string& path)
{
    EnteredPath.clear();
    return Link.Folder.ChangeDir(path);
}

bool Batch::ConfirmArrival(const std::string& path, Arrival demand)
{
    const std::string& named = Link.Folder.CurrentRemoteDir();
    const std::string key = JoinPath(path, "");
    const auto isPassedOnTheWay = [&](const std::string& folder) {
        const auto known = ServersNames.find(folder);
        return folder != key && known != ServersNames.end() && known->second == named;
    };
    if (demand == Arrival::Exact ? JoinPath(named, "") != key
                                 : std::ranges::any_of(FolderAndParents(key), isPassedOnTheWay)) {
        Fail("the server went to " + named + " instead");
        return false;
    }
    ServersNames[key] = named;
    EnteredPath = key;
    EnteredOnConnection = Link.Ftp.ConnectionNumber();
    return true;
}

void Batch::ReturnToStart()
{
    if (Running.Cause() == AbortCause::Cancelled && Running.Name() != Op::Upload)
        Link.Logbook.AddLog("$Process Canceled By User");
    const auto enterAndList = [this] {
        ChangeDir(StartRemoteDir_);
        Link.Folder.RefreshRemoteList();
    };
    if (!Stopped()) {
        RunOnce("returning to " + StartRemoteDir_, enterAndList);
    } else if (Link.Connection.IsUsable()) {
        const Operation unaffectedByTheCancel(Link.State);
        enterAndList();
    }
}

bool Batch::AwaitConnection()
{
    if (Stopped())
        return false;
    Disconnected = !Link.Connection.AwaitReconnect() && !IsCancelled();
    return !Stopped();
}
