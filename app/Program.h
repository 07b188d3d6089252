#pragma once

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "components/KKeey.h"
#include "components/KReg.h"
#include "core/Session.h"
#include "core/UploadQueue.h"

/// The program's key in the user's settings.
struct ProgramSettings : TKReg {
    ProgramSettings();
};

/// Every object of a running instance, each built before those that it is handed to.
struct Program {
    explicit Program(ConnectionPauses pauses = {}, std::chrono::milliseconds fillerTurn = Pacer::TurnInterval);

    ProgramSettings KReg1;
    TKKeey KKeey1;
    Language Lang;
    Dialogs Forms;
    Session Link;
    UploadQueue Queue;
    TForm1 Form1;
};
