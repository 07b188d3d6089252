#include "app/Unit1.h"

#include "core/Session.h"
#include "core/UploadQueue.h"
#include "ui_Unit1.h"

namespace {

struct ItemCaption {
    /// A menu item, and its twin in a popup menu where that reads the same.
    std::vector<QAction*> Items;
    Bilingual Words;
};

std::vector<ItemCaption> ItemCaptions(const Ui::Form1& ui)
{
    return {
        {{ui.ToolButton1}, {"Verbinden", "Connect"}},
        {{ui.ToolButton2}, {"Trennen", "Disconnect"}},
        {{ui.ToolButton3}, {"Reconnect", "Reconnect"}},
        {{ui.ToolButton8}, {"Abbrechen", "Abort"}},
        {{ui.ToolButton5}, {"Aktualisieren", "Refresh"}},
        {{ui.ToolButton6}, {"Upload", "Upload"}},
        {{ui.ToolButton7}, {"Download", "Download"}},
        {{ui.ToolButton11}, {"Optionen", "Settings"}},
        {{ui.ToolButton10}, {"Beenden", "Exit"}},

        {{ui.Datei1->menuAction()}, {"Verbindung", "Connection"}},
        {{ui.Verbindungaufbauen1}, {"Verbinden", "Connect"}},
        {{ui.Verbindungbeenden1}, {"Trennen", "Disconnect"}},
        {{ui.Reconnect1}, {"Reconnect", "Reconnect"}},
        {{ui.Abbrechen1}, {"Abbrechen", "Abort"}},
        {{ui.N2}, {"Verbindungen ...", "Connections..."}},
        {{ui.Programmbeenden1}, {"Programm beenden", "Exit"}},

        {{ui.Datei2->menuAction()}, {"Remote", "Remote"}},
        {{ui.Aktualisieren1, ui.Aktualisieren2}, {"Aktualisieren", "Refresh"}},
        {{ui.Herunterladen1, ui.Download1}, {"Download", "Download"}},
        {{ui.Eigenschaften1, ui.Eigenschaften2}, {"Eigenschaften", "Properties"}},
        {{ui.Alleauswhlen1, ui.Alleauswhlen3}, {"Alle auswählen", "Select All"}},
        {{ui.Lschen1, ui.Lschen3}, {"Löschen", "Delete"}},
        {{ui.Umbenennen1, ui.Umbenennen2}, {"Umbenennen", "Rename"}},
        {{ui.Bearbeiten1, ui.Bearbeiten2}, {"Bearbeiten", "Edit"}},
        {{ui.Sortieren2->menuAction(), ui.Sortieren4->menuAction()}, {"Sortieren", "Sort"}},
        {{ui.NachDateiname1, ui.NachDateiname2}, {"Nach Dateiname", "By Name"}},
        {{ui.NachDateigre1, ui.NachDateigre2}, {"Nach Dateigröße", "By Size"}},
        {{ui.Nach1, ui.NachDatum1}, {"Nach Datum", "By Date"}},
        {{ui.NachZeit1, ui.NachZeit2}, {"Nach Zeit", "By Time"}},
        {{ui.NachAttribute1, ui.NachAttributen1}, {"Nach Attributen", "By Attributes"}},
        {{ui.Aufsteigend2, ui.Aufsteigend4}, {"Aufsteigend", "Ascending"}},
        {{ui.Absteigend2, ui.Absteigend4}, {"Absteigend", "Descending"}},
        {{ui.Ansicht2->menuAction(), ui.Ansicht4->menuAction()}, {"Ansicht", "View"}},
        {{ui.Details2, ui.Details4}, {"Details", "Details"}},
        {{ui.Liste2, ui.Liste4}, {"Liste", "List"}},
        {{ui.KleineSymbole2, ui.KleineSymbole4}, {"Kleine Symbole", "Small Icons"}},
        {{ui.GroeSymbole2, ui.GroeSymbole4}, {"Große Symbole", "Large Icons"}},
        {{ui.Verzeichniswechseln1, ui.Verzeichniswechseln2}, {"Verzeichnis wechseln", "Change Folder"}},
        {{ui.NeuesVerzeichnis1, ui.NeuesVerzeichnis2}, {"Neues Verzeichnis", "Create Folder"}},

        {{ui.Query1->menuAction()}, {"Warteschlange", "Queue"}},
        {{ui.Upload1, ui.Upload2}, {"Upload", "Upload"}},
        {{ui.Allemarkieren1, ui.Alleauswhlen2}, {"Alle auswählen", "Select All"}},
        {{ui.Dateilschen1, ui.Dateilschen2}, {"Datei löschen", "Delete File"}},
        {{ui.RelativenPfadndern1}, {"Relativpfad austauschen", "Exchange Relative Path"}},
        {{ui.Relativpfadndern1}, {"Relativpfad austauschen", "Exchange Relativ Path"}},
        {{ui.RelativenPfadteilweiseersetzen1, ui.Relativpfadteilweisendern1},
         {"Relativpfad teilweise ändern", "Change Relative Path partly"}},
        {{ui.Lschen2, ui.ListeLschen1}, {"Liste Löschen", "Clear List"}},
        {{ui.Sortieren1->menuAction(), ui.Sortieren3->menuAction()}, {"Sortieren", "Sort"}},
        {{ui.nachDateiname3}, {"nach Dateiname", "By Name"}},
        {{ui.nachDateiname4}, {"Nach Dateiname", "By Name"}},
        {{ui.nachAbsolutemPfad1}, {"nach Absolutpfad", "By Absolute Path"}},
        {{ui.nachAbsolutpfad1}, {"Nach Absolutpfad", "By Absolute Path"}},
        {{ui.nachRelativpfad1}, {"nach Relativpfad", "By Relative Path"}},
        {{ui.nachRelativpfad2}, {"Nach Relativpfad", "By Relative Path"}},
        {{ui.Aufsteigend1, ui.Aufsteigend3}, {"Aufsteigend", "Ascending"}},
        {{ui.Absteigend1, ui.Absteigend3}, {"Absteigend", "Descending"}},
        {{ui.Ansicht1->menuAction(), ui.Ansicht3->menuAction()}, {"Ansicht", "View"}},
        {{ui.Details1, ui.Details3}, {"Details", "Details"}},
        {{ui.Liste1, ui.Liste3}, {"Liste", "List"}},
        {{ui.KleineSymbole1, ui.KleineSymbole3}, {"Kleine Symbole", "Small Icons"}},
        {{ui.GroeSymbole1, ui.GroeSymbole3}, {"Große Symbole", "Large Icons"}},
        {{ui.Dateieneinfgen1, ui.Dateihinzufgen1}, {"Datei hinzufügen", "Add File"}},
        {{ui.Ordnerhinzufgen1, ui.Ordnerhinzufgen2}, {"Ordner hinzufügen", "Add Folder"}},
        {{ui.AusZwischenablage2, ui.AusZwischenablage1}, {"Aus Zwischenablage einfügen", "Insert from Clipboard"}},
        {{ui.QueueSpeichern1}, {"Warteschlange Speichern", "Save Queue"}},
        {{ui.QueueSpeichern2}, {"Warteschlange  Speichern", "Save Queue"}},
        {{ui.QueueLaden1->menuAction()}, {"Warteschlange  Laden", "Load Queue"}},
        {{ui.QueueLaden2->menuAction()}, {"Warteschlange Laden", "Load Queue"}},
        {{ui.QueueLschen1->menuAction()}, {"Warteschlange Löschen", "Delete Queue"}},
        {{ui.QueueLschen2->menuAction()}, {"Warteschlange  Löschen", "Delete Queue"}},

        {{ui.Extras1->menuAction()}, {"Extras", "Extras"}},
        {{ui.Programmeinstellungen1}, {"Programmoptionen ...", "Settings..."}},
        {{ui.Einstellungenexportieren1}, {"Optionen exportieren", "Export Settings"}},
        {{ui.Einstellungenimportieren1}, {"Optionen importieren", "Import Settings"}},
        {{ui.Logbuchlschen1, ui.Logbuchlschen2}, {"Logbuch löschen", "Clear Logfile"}},
        {{ui.Logbuchspeichern1, ui.Logbuchspeichern2}, {"Logbuch speichern", "Save Logfile"}},

        {{ui.N1->menuAction()}, {"&?", "&?"}},
        {{ui.Kurzhilfe1}, {"Index", "Index"}},
        {{ui.Lizenzvertrag1}, {"Lizenzvertrag", "Licensing"}},
        {{ui.ZurKalvaroInternetseite1}, {"Zur Kalvaro Internetseite", "Kalvaro Internetsite"}},
        {{ui.Feedback1}, {"Feedback", "Feedback"}},
        {{ui.berKalvaroTessaro1}, {"Über Kalvaro Tessaro", "About Kalvaro Tessaro"}},
    };
}

} // namespace

void TForm1::ApplyLanguage()
{
    for (const auto& [items, words] : ItemCaptions(*Controls)) {
        for (QAction* item : items)
            item->setText(Lang.Pick(words));
    }
    Controls->Label2->setText("FTP - Server : ");
    Controls->Label1->setText(Lang.Pick({"Upload-Warteschlange :", "Upload-Queue :"}));
    Controls->Label3->setText(Lang.Pick({"Logbuch :", "Logfile :"}));
    Link.Folder.List.SetCaptions({"Name", Lang.Pick({"Größe", "Size"}), Lang.Pick({"Datum", "Date"}),
                                  Lang.Pick({"Zeit", "Time"}), Lang.Pick({"Attribute", "Attributs"})});
    Queue.SetCaptions({Lang.Pick({"Dateiname", "Name"}), Lang.Pick({"Absolutpfad", "Absolute Path"}),
                       Lang.Pick({"Realtivpfad", "Relative Path"})});

    Controls->Deutsch1->setChecked(Lang.LangFlag() != 0);
    Controls->English1->setChecked(Lang.LangFlag() == 0);
    ToolkitTexts.SetGerman(Lang.IsGerman());
}
