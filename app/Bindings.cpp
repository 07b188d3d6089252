#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "components/KReg.h"
#include "core/Session.h"
#include "ui_Unit1.h"

#include <QActionGroup>

// A command may run for hours, with the event loop inside it. So it is queued, and starts only after the menu, button
// or view that asked for it has finished with the click.

namespace {

void SetIcon(std::initializer_list<QMenu*> menus, Icon icon)
{
    for (QMenu* menu : menus)
        menu->setIcon(LoadIcon(icon));
}

void AttachPopup(QWidget* control, QMenu* menu)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](QPoint at) { menu->popup(control->mapToGlobal(at)); });
}

std::function<void(int)> ViewChooser(FileListView* list, const TKReg& settings, const char* valueName)
{
    return [list, &settings, valueName](int style) {
        list->SetViewStyle(static_cast<ViewStyle>(style));
        if (settings.Pop(valueName) != std::to_string(style))
            settings.Push(valueName, std::to_string(style));
    };
}

} // namespace

void TForm1::Bind(Items items, std::optional<Icon> icon, const std::function<void()>& command)
{
    for (QAction* item : items) {
        if (icon)
            item->setIcon(LoadIcon(*icon));
        connect(item, &QAction::triggered, this, command, Qt::QueuedConnection);
    }
}

void TForm1::Bind(Items items, std::optional<Icon> icon, Handler handler)
{
    Bind(items, icon, [this, handler] { (this->*handler)(); });
}

/// Radio items that stand both in the main menu and in a popup menu. `choose` gets the position of the chosen pair.
void TForm1::BindChoice(const std::vector<std::pair<QAction*, QAction*>>& twins, const std::function<void(int)>& choose)
{
    auto* inMenu = new QActionGroup(this);
    auto* inPopup = new QActionGroup(this);
    for (int position = 0; const auto& pair : twins) {
        for (QAction* item : {inMenu->addAction(pair.first), inPopup->addAction(pair.second)}) {
            connect(item, &QAction::triggered, this, [pair, choose, position] {
                pair.first->setChecked(true);
                pair.second->setChecked(true);
                if (choose)
                    choose(position);
            });
        }
        ++position;
    }
}

void TForm1::BindConnectionMenu()
{
    const Ui::Form1& ui = *Controls;
    Bind({ui.Verbindungaufbauen1, ui.ToolButton1}, Icon::Connect, &TForm1::Verbindungaufbauen1Click);
    Bind({ui.Verbindungbeenden1, ui.ToolButton2}, Icon::Disconnect, &TForm1::Verbindungbeenden1Click);
    Bind({ui.Reconnect1, ui.ToolButton3}, Icon::Reconnect, &TForm1::Reconnect1Click);
    Bind({ui.Abbrechen1, ui.ToolButton8}, Icon::Abort, &TForm1::Abbrechen1Click);
    Bind({ui.N2}, Icon::Connections, &TForm1::N2Click);
    Bind({ui.Programmbeenden1, ui.ToolButton10}, Icon::Exit, &TForm1::Programmbeenden1Click);
}

void TForm1::BindRemoteMenu()
{
    const Ui::Form1& ui = *Controls;
    Bind({ui.Aktualisieren1, ui.Aktualisieren2, ui.ToolButton5}, Icon::Refresh, &TForm1::Aktualisieren1Click);
    Bind({ui.Herunterladen1, ui.Download1, ui.ToolButton7}, Icon::Download, &TForm1::Herunterladen1Click);
    Bind({ui.Eigenschaften1, ui.Eigenschaften2}, Icon::Properties, &TForm1::Eigenschaften1Click);
    Bind({ui.Alleauswhlen1, ui.Alleauswhlen2, ui.Alleauswhlen3}, {}, &TForm1::Alleauswhlen1Click);
    Bind({ui.Lschen1, ui.Lschen3}, Icon::Delete, &TForm1::Lschen1Click);
    Bind({ui.Umbenennen1, ui.Umbenennen2}, Icon::Rename, &TForm1::Umbenennen1Click);
    Bind({ui.Bearbeiten1, ui.Bearbeiten2}, Icon::Edit, &TForm1::Bearbeiten1Click);
    Bind({ui.Verzeichniswechseln1, ui.Verzeichniswechseln2}, Icon::ChangeFolder, &TForm1::Verzeichniswechseln1Click);
    Bind({ui.NeuesVerzeichnis1, ui.NeuesVerzeichnis2}, Icon::NewFolder, &TForm1::NeuesVerzeichnis1Click);

    SetIcon({ui.Sortieren2, ui.Sortieren4}, Icon::Sort);
    Bind({ui.NachDateiname1, ui.NachDateiname2}, {}, &TForm1::NachDateiname1Click);
    Bind({ui.NachDateigre1, ui.NachDateigre2}, {}, &TForm1::NachDateigre1Click);
    Bind({ui.Nach1, ui.NachDatum1}, {}, &TForm1::Nach1Click);
    Bind({ui.NachZeit1, ui.NachZeit2}, {}, &TForm1::NachZeit1Click);
    Bind({ui.NachAttribute1, ui.NachAttributen1}, {}, &TForm1::NachAttribute1Click);
    BindChoice({{ui.Aufsteigend2, ui.Aufsteigend4}, {ui.Absteigend2, ui.Absteigend4}}, nullptr);

    SetIcon({ui.Ansicht2, ui.Ansicht4}, Icon::View);
    BindChoice({{ui.GroeSymbole2, ui.GroeSymbole4},
                {ui.KleineSymbole2, ui.KleineSymbole4},
                {ui.Liste2, ui.Liste4},
                {ui.Details2, ui.Details4}},
               ViewChooser(ui.ListView1, Settings, "ViewRemote"));
}

void TForm1::BindQueueMenu()
{
    const Ui::Form1& ui = *Controls;
    Bind({ui.Upload1, ui.Upload2, ui.ToolButton6}, Icon::Upload, &TForm1::Upload1Click);
    Bind({ui.Allemarkieren1}, {}, &TForm1::Allemarkieren1Click);
    Bind({ui.Dateilschen1, ui.Dateilschen2}, Icon::Delete, &TForm1::Dateilschen1Click);
    Bind({ui.RelativenPfadndern1, ui.Relativpfadndern1}, {}, &TForm1::RelativenPfadndern1Click);
    Bind({ui.RelativenPfadteilweiseersetzen1, ui.Relativpfadteilweisendern1}, {},
         &TForm1::RelativenPfadteilweiseersetzen1Click);
    Bind({ui.Lschen2, ui.ListeLschen1}, Icon::ClearList, &TForm1::Lschen2Click);
    Bind({ui.Dateieneinfgen1, ui.Dateihinzufgen1}, Icon::AddFile, &TForm1::Dateieneinfgen1Click);
    Bind({ui.Ordnerhinzufgen1, ui.Ordnerhinzufgen2}, Icon::AddFolder, &TForm1::Ordnerhinzufgen1Click);
    Bind({ui.AusZwischenablage2, ui.AusZwischenablage1}, Icon::Paste, &TForm1::AusZwischenablage2Click);
    Bind({ui.QueueSpeichern1, ui.QueueSpeichern2}, Icon::SaveQueue, &TForm1::QueueSpeichern1Click);

    SetIcon({ui.Sortieren1, ui.Sortieren3}, Icon::Sort);
    Bind({ui.nachDateiname3, ui.nachDateiname4}, {}, &TForm1::nachDateiname3Click);
    Bind({ui.nachAbsolutemPfad1, ui.nachAbsolutpfad1}, {}, &TForm1::nachAbsolutemPfad1Click);
    Bind({ui.nachRelativpfad1, ui.nachRelativpfad2}, {}, &TForm1::nachRelativpfad1Click);
    BindChoice({{ui.Aufsteigend1, ui.Aufsteigend3}, {ui.Absteigend1, ui.Absteigend3}}, nullptr);

    SetIcon({ui.Ansicht1, ui.Ansicht3}, Icon::View);
    BindChoice({{ui.GroeSymbole1, ui.GroeSymbole3},
                {ui.KleineSymbole1, ui.KleineSymbole3},
                {ui.Liste1, ui.Liste3},
                {ui.Details1, ui.Details3}},
               ViewChooser(ui.ListBox1, Settings, "ViewQueue"));
}

void TForm1::BindExtrasAndHelpMenus()
{
    const Ui::Form1& ui = *Controls;
    Bind({ui.Programmeinstellungen1, ui.ToolButton11}, Icon::Settings, &TForm1::Programmoptionen1Click);
    Bind({ui.Einstellungenexportieren1}, Icon::Export, &TForm1::Einstellungenexportieren1Click);
    Bind({ui.Einstellungenimportieren1}, Icon::Import, &TForm1::Einstellungenimportieren1Click);
    Bind({ui.Logbuchlschen1, ui.Logbuchlschen2}, Icon::ClearList, &TForm1::Logbuchlschen1Click);
    Bind({ui.Logbuchspeichern1, ui.Logbuchspeichern2}, Icon::SaveLog, &TForm1::Logbuchspeichern1Click);

    auto* languages = new QActionGroup(this);
    Bind({languages->addAction(ui.Deutsch1)}, {}, &TForm1::Deutsch1Click);
    Bind({languages->addAction(ui.English1)}, {}, &TForm1::English1Click);

    Bind({ui.Kurzhilfe1}, Icon::Help, &TForm1::Kurzhilfe1Click);
    Bind({ui.Lizenzvertrag1}, Icon::Licence, &TForm1::Lizenzvertrag1Click);
    Bind({ui.ZurKalvaroInternetseite1}, Icon::Web, &TForm1::ZurKalvaroInternetseite1Click);
    Bind({ui.Feedback1}, Icon::Mail, &TForm1::Feedback1Click);
    Bind({ui.berKalvaroTessaro1}, Icon::About, &TForm1::berKalvaroTessaro1Click);
}

void TForm1::BindLists()
{
    const Ui::Form1& ui = *Controls;
    AttachPopup(ui.ListBox1, ui.PopupMenu1);
    AttachPopup(ui.ListView1, ui.PopupMenu2);
    AttachPopup(ui.Memo1, ui.PopupMenu3);

    ui.BitBtn1->setIcon(LoadIcon(Icon::FolderUp));
    connect(ui.BitBtn1, &QToolButton::clicked, this, &TForm1::BitBtn1Click, Qt::QueuedConnection);
    connect(ui.ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change, Qt::QueuedConnection);
    connect(&Link.Folder, &RemoteFolder::FolderChanged, this, &TForm1::FillPathCombo);

    connect(ui.ListView1, &FileListView::OpenRequested, this, &TForm1::ListView1DblClick, Qt::QueuedConnection);
    connect(ui.ListView1, &FileListView::DeleteRequested, this, &TForm1::Lschen1Click, Qt::QueuedConnection);
    connect(ui.ListView1, &FileListView::ColumnClicked, this, &TForm1::ListView1ColumnClick);
    connect(ui.ListView1, &FileListView::SelectionChanged, this, &TForm1::ListView1Change);

    connect(ui.ListBox1, &FileListView::DeleteRequested, this, &TForm1::Dateilschen1Click, Qt::QueuedConnection);
    connect(ui.ListBox1, &FileListView::ColumnClicked, this, &TForm1::ListBox1ColumnClick);
    connect(ui.ListBox1, &FileListView::SelectionChanged, this, &TForm1::ListBox1Change);
    connect(&Queue, &FileTable::rowsInserted, this, &TForm1::ListBox1Change);
    connect(&Queue, &FileTable::dataChanged, this, &TForm1::ListBox1Change);
}

void TForm1::BindDialogs()
{
    connect(
        &Forms.Form2, &TForm2::ConnectRequested, this,
        [this](const StoredConnection& connection) { Link.Connection.Connect(connection, Scrambler); },
        Qt::QueuedConnection);

    Forms.Form4.IsConnected = [&state = Link.State] { return state.Connected; };
    connect(&Forms.Form4, &TForm4::DisconnectRequested, this, &TForm1::Verbindungbeenden1Click);
    connect(&Forms.Form4, &QDialog::finished, &Link.Connection, &ConnectionControl::StartKeepAlive);

    connect(&Forms.Form7, &TForm7::CancelRequested, &Link.Connection, &ConnectionControl::Cancel);
}
