/*
 * Names the program's settings key, builds the objects in member order and then hands scrambler
 * and settings to SetUpScrambler.
 */
#include "app/Program.h"

ProgramSettings::ProgramSettings()
{
    Firmenname = "Kalvaro";
    Programmname = "Tessaro";
}

Program::Program(ConnectionPauses pauses, std::chrono::milliseconds fillerTurn)
    : Lang(KReg1),
      Forms(Lang, KReg1, KKeey1),
      Link(Lang, Forms.Form4, Forms, pauses, fillerTurn),
      Form1(KReg1, KKeey1, Lang, Forms, Link, Queue)
{
    SetUpScrambler(KKeey1, KReg1);
}
