#include "core/Batch.h"

#include "core/Session.h"

Batch::Batch(Session& session)
    : Link(session),
      Running(session.State),
      StartRemoteDir_(session.Folder.CurrentRemoteDir()),
      StartConfirmed(session.Folder.IsConfirmed()),
      StartConnection(session.Ftp.ConnectionNumber())
{}

void Batch::Begin(Op name)
{
    Link.Progress.Reset();
    Link.Connection.LoadReconnectAttempts();
    Running.SetName(name);
}

bool Batch::Try(const std::string& what, const std::function<Attempt()>& step, const std::function<bool()>& gotFurther)
{
    std::string reason;
    for (int failures = 0; failures < MostTries;) {
        if (!AwaitConnection())
            return false;
        Link.Ftp.TakeLastError();
        const Attempt outcome = step();
        if (outcome == Attempt::Done)
            return true;
        if (outcome == Attempt::Repeat)
            continue;

        reason = Link.Ftp.TakeLastError();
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

void Batch::RunOnce(const std::string& what, const std::function<void()>& command)
{
    Try(what, [&] {
        command();
        return Link.Ftp.IsOpen() ? Attempt::Done : Attempt::Failed;
    });
}

bool Batch::FindStartFolder(bool ask)
{
    RemoteFolder& folder = Link.Folder;
    const bool found = Try("the server does not confirm the current folder", [&] {
        const bool sameConnection = Link.Ftp.ConnectionNumber() == StartConnection;
        if (sameConnection && StartConfirmed && !ask)
            return Attempt::Done;
        const bool inPlace =
            sameConnection || (StartConfirmed && (folder.IsIn(StartRemoteDir_) || folder.ChangeDir(StartRemoteDir_)));
        return inPlace && folder.Locate() ? Attempt::Done : Attempt::Failed;
    });
    if (found)
        StartRemoteDir_ = folder.CurrentRemoteDir();
    return found;
}

void Batch::ReturnToStart()
{
    const auto enterAndList = [this] {
        Link.Folder.ChangeDir(StartRemoteDir_);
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
    if (Link.Connection.AwaitReconnect())
        return true;
    if (!IsCancelled()) {
        Disconnected = true;
        const std::string name = Running.Name() == Op::None ? "Command" : NameOf(Running.Name());
        Link.Logbook.AddLog("$" + name + " stopped: the connection was lost");
    }
    return false;
}
