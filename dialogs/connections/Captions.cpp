// The words of the connections manager.

#include "dialogs/connections/Unit2.h"

#include "ui_Unit2.h"

#include <algorithm>

QString TForm2::LangText(Text text) const
{
    switch (text) {
    case Text::SaveQuestion:
        return Lang.Pick({"Verbindungen wurden bearbeitet.\n\nMöchten Sie Änderungen speichern?",
                          "The Connections had been modified.\n\nDo you want to save changes?"});
    case Text::PickTitle:
        return Lang.Pick({"Verbindung aufbauen", "Build Connection"});
    case Text::EditTitle:
        return Lang.Pick({"Verbindungen bearbeiten", "Edit Connections"});
    case Text::NothingToPick:
        return Lang.Pick({"Es sind noch keine Verbindungen definiert.\n\nErstellen Sie eine Verbindung indem Sie auf "
                          "die Schaltfläche\n''Bearbeiten...'' und darauf auf ''Neu'' klicken.",
                          "There are no Connections set up yet.\n\nCreate a new Connection by clicking on\n''Edit...'' "
                          "and then select ''New''."});
    case Text::NothingToEdit:
        return Lang.Pick({"Es sind noch keine Verbindungen definiert.\n\nErstellen Sie eine Verbindung indem Sie "
                          "auf\ndie Schaltfläche ''Neu'' klicken.",
                          "There are no Connections set up yet.\n\nCreate a new Connection by clicking on ''New''."});
    case Text::ShowEditor:
        return Lang.Pick({"Bearbeiten...", "Edit..."});
    case Text::HideEditor:
        return Lang.Pick({"Ausblenden", "Hide"});
    case Text::ExportTitle:
        return Lang.Pick({"Verbindungen exportieren", "Export Connections"});
    case Text::FileFilter:
        return Lang.Pick({"Verbindungsdatei (*.con)|*.con", "Connectionfile (*.con)|*.con"});
    case Text::FileHeader:
        return Lang.Pick({" - VERBINDUNGSDATEI", " - CONNECTIONFILE"});
    case Text::ImportTitle:
        return Lang.Pick({"Verbindungen importieren", "Import Connections"});
    case Text::ImportFailed:
        return Lang.Pick({"Beim Importieren der Verbindungsdatei ist ein Fehler aufgetreten",
                          "An error occured while loading the Connectionfile"});
    }
    return {};
}

void TForm2::ApplyLanguage()
{
    setWindowTitle(LangText(EditMode ? Text::EditTitle : Text::PickTitle));
    SetCaptions({
        {Ui->Button1, OkCaption},
        {Ui->Button2, CancelCaption},
        {Ui->SpeedButton1, HelpCaption},
        {Ui->Export, {"&Exportieren", "&Export"}},
        {Ui->Import, {"&Importieren", "&Import"}},
        {Ui->CheckBox1, {"Details zeigen", "Show Details"}},
        {Ui->Button4, {"&Neu", "&New"}},
        {Ui->Button5, {"Lö&schen", "&Delete"}},
        {Ui->Button6, {"&Rauf", "&Up"}},
        {Ui->Button7, {"R&unter", "&Down"}},
        {Ui->Label1, {"Name der Verbindung :", "Connection Name:"}},
        {Ui->Label2, {"Adresse (URL) :", "Address (URL) :"}},
        {Ui->Label3, {"Benutzername :", "Username :"}},
        {Ui->Label4, {"Passwort :", "Password :"}},
        {Ui->Label5, {"Verzeichnis :", "Folder :"}},
        {Ui->Label6, {"FTP - Port :", "FTP - Port :"}},
    });
}

/// The buttons beside the list and those beside the editor form one column.
void TForm2::AlignButtons()
{
    const auto buttons = {Ui->Button1, Ui->Button2, Ui->SpeedButton1, Ui->Export,  Ui->Import,
                          Ui->Button3, Ui->Button4, Ui->Button5,      Ui->Button6, Ui->Button7};
    int width = Ui->CheckBox1->sizeHint().width();
    for (const QPushButton* button : buttons)
        width = std::max(width, button->sizeHint().width());
    for (QPushButton* button : buttons)
        button->setFixedWidth(width);
}
