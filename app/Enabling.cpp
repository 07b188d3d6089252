#include "app/Unit1.h"

#include "app/StatusDisplay.h"
#include "core/RemoteEditor.h"
#include "core/Session.h"
#include "ui_Unit1.h"

namespace {

template <typename... Control>
void EnableIf(bool condition, Control*... controls)
{
    ((controls->isEnabled() == condition ? void() : controls->setEnabled(condition)), ...);
}

} // namespace

void TForm1::Timer1Timer()
{
    const Ui::Form1& ui = *Controls;
    const OperationState& state = Link.State;
    // The commands over the connection are refused while anything runs, so they are offered only when nothing does.
    const bool runs = state.OperationRuns();
    const bool offered = state.Connected && !runs;

    EnableIf(ClipboardHoldsFiles, ui.AusZwischenablage1, ui.AusZwischenablage2);
    EnableIf(runs, ui.ToolButton8, ui.Abbrechen1);
    // The options and the queue's relative-path commands are refused as well.
    EnableIf(!runs, ui.Programmeinstellungen1, ui.ToolButton11, ui.RelativenPfadndern1, ui.Relativpfadndern1,
             ui.RelativenPfadteilweiseersetzen1, ui.Relativpfadteilweisendern1);
    if (!state.Connected && state.IsTransferring())
        return; // the transfer waits for its reconnect, and the window stays as it is meanwhile

    Status->ShowState();

    const std::vector<int>& selected = ui.ListView1->SelectedRows();
    const bool editable = selected.size() == 1 && CanEdit(Link.Opts, Link.Folder.List.Rows()[selected.front()]);
    EnableIf(offered && editable, ui.Bearbeiten1, ui.Bearbeiten2);
    EnableIf(!ui.QueueLaden1->actions().empty(), ui.QueueLaden1, ui.QueueLschen1, ui.QueueLaden2, ui.QueueLschen2);

    EnableIf(!state.Connected && state.CurrentOp != Op::Connecting, ui.ToolButton1, ui.Verbindungaufbauen1);
    // A listing that trickles on, or a command that is returning from its cancel, can be left by ending the
    // connection; during the rest the cancel is the way out.
    EnableIf(state.Connected && (!runs || state.MayBeCutOff()), ui.ToolButton2, ui.Verbindungbeenden1);
    EnableIf(offered, ui.ToolButton3, ui.Reconnect1);
    EnableIf(offered && Queue.Count() > 0, ui.Upload1, ui.Upload2, ui.ToolButton6);
    EnableIf(offered && !selected.empty(), ui.Eigenschaften1, ui.Eigenschaften2, ui.Lschen3, ui.Umbenennen2);
    const bool justConnected = state.Connected && !ui.ListView1->isEnabled();
    EnableIf(state.Connected, ui.ListView1, ui.ComboBox1, ui.Alleauswhlen1, ui.Alleauswhlen3, ui.Sortieren2,
             ui.Sortieren4);
    EnableIf(offered, ui.BitBtn1, ui.Aktualisieren1, ui.Aktualisieren2, ui.ToolButton5, ui.Herunterladen1, ui.Download1,
             ui.ToolButton7, ui.Lschen1, ui.Umbenennen1, ui.Verzeichniswechseln1, ui.Verzeichniswechseln2,
             ui.NeuesVerzeichnis1, ui.NeuesVerzeichnis2);
    if (justConnected)
        ui.ListView1->setFocus();
}
