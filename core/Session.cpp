#include "core/Session.h"

#include "platform/Shell.h"

Session::Session(const Language& language, Options& options, UserQuestions& user, ConnectionPauses pauses,
                 std::chrono::milliseconds fillerTurn)
    : Lang(language),
      Opts(options),
      User(user),
      FillerTurn(fillerTurn),
      Removal(DataFolderPath() + "parts.txt"),
      Folder(Ftp, State, Logbook),
      Connection(Ftp, Folder, State, Logbook, options, user, pauses)
{
    Ftp.KFTP.OnProgress = [this](std::int64_t count, bool&) { Progress.KFTPProgress(count); };
}

bool Session::MayStart()
{
    if (!State.OperationRuns())
        return true;
    Logbook.AddLog("$Cannot Process Command. Buisy.");
    return false;
}

void Session::LogStopped(Op operation, AbortCause cause)
{
    const std::string reason = cause == AbortCause::Disconnected ? "the user disconnected" : Ftp.WhyClosed();
    Logbook.AddLog("$" + std::string(LogNameOf(operation)) + " stopped: " + reason);
}
