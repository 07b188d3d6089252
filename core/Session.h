#pragma once

#include "core/ConnectionControl.h"
#include "core/ExistsRules.h"
#include "core/FtpCommands.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/OperationState.h"
#include "core/Options.h"
#include "core/RemoteFolder.h"
#include "core/TransferProgress.h"
#include "core/UserQuestions.h"
#include "core/Waiting.h"
#include "platform/FileRemover.h"

/// The connection and all that the commands working over it share.
struct Session {
    Session(const Language& language, Options& options, UserQuestions& user, ConnectionPauses pauses = {},
            std::chrono::milliseconds fillerTurn = Pacer::TurnInterval);

    /// The guard of every command: false, with a log line, while anything runs (OperationState::OperationRuns).
    bool MayStart();

    /// The same for commands that need the connection.
    bool MayStartOnline() { return MayStart() && State.Connected; }

    /// For an operation that the end of its connection has stopped.
    void LogStopped(Op operation, AbortCause cause);

    const Language& Lang;
    Options& Opts;
    UserQuestions& User;
    /// How long a walk that fills the queue may keep the window waiting before it lets the event loop in.
    const std::chrono::milliseconds FillerTurn;

    OperationState State;
    Log Logbook;
    TransferProgress Progress;
    /// They outlast a run: the exists dialog can preselect the last answer.
    ExistsRules Rules;
    /// Takes away the older files that downloads have replaced.
    TFileRemover Removal;
    FtpCommands Ftp;
    RemoteFolder Folder;
    ConnectionControl Connection;
};
