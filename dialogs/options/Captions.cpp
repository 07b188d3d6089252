// The words of the options dialog. Those of the pages' tree nodes, titles and descriptions are in Pages.cpp.

#include "dialogs/options/Unit4.h"

#include "ui_Unit4.h"

// Looks a text up in the current language at each call, so messages need no refresh when the
// language changes; `ApplyLanguage` does that for the words that stay on the controls. In every
// pair German comes first and English second. A "%1" is left in the result for the caller to fill.
QString TForm4::LangText(Text text) const
{
    switch (text) {
    case Text::DisconnectQuestion:
        return Lang.Pick({"Einige Einstellungen werden erst bei der nächsten Verbindung wirksam.\n\nMöchten Sie die "
                          "aktuelle Verbindung jetzt beenden?",
                          "Some settings will become effective first on the next Connection.\n\nDo you want to close "
                          "the current Connection?"});
    case Text::TextEditorTitle:
        return Lang.Pick({"TXT-Editor festlegen", "Set TXT-Editor"});
    // Description and pattern are parted by a bar. Only the description is translated; the pattern
    // after the bar has to stay the same in both languages.
    case Text::ProgramFilter:
        return Lang.Pick({"Ausführbare Datei (*.exe)|*.exe", "Executable File (*.exe)|*.exe"});
    case Text::HtmlEditorTitle:
        return Lang.Pick({"HTML-Editor festlegen", "Set HTML-Editor"});
    // More than a label: `ShortcutName` uses it as the name of the link in the Send To folder, so
    // that name depends on the language. `SwitchLanguage` therefore takes the old name before the
    // change, deletes that link and writes a new one. If the wording is altered here,
    // `LoadShortcuts` no longer finds links written under the earlier name, and the box shows them
    // as absent.
    case Text::SendToName:
        return Lang.Pick({"Tessaro Warteschlange", "Tessaro Queue"});
    // `ShortcutFailure` puts the shortcut's name in place of "%1" and adds a blank line and the
    // reason. A translation without the "%1" would lose the name.
    case Text::ShortcutNotCreated:
        return Lang.Pick({"Die Verknüpfung \"%1\" kann nicht angelegt werden.", "Cannot create the shortcut \"%1\"."});
    case Text::ShortcutNotDeleted:
        return Lang.Pick({"Die Verknüpfung \"%1\" kann nicht gelöscht werden.", "Cannot delete the shortcut \"%1\"."});
    // From here on the texts are reasons, one for each `ShortcutError` cause that
    // `ShortcutFailure` words itself. They stand below the failure message as whole sentences, and
    // hold no "%1". The cause `Refused` has no text here, because it shows the path and the
    // system's own message.
    case Text::NoShellFolder:
        return Lang.Pick({"Für diese Verknüpfung gibt es keinen Ordner.", "There is no folder for this shortcut."});
    // The slash is named because it parts the folders in a path and so cannot be in a file name.
    case Text::UnusableShortcutName:
        return Lang.Pick({"Der Name ist leer oder enthält einen \"/\".", "The name is empty or holds a \"/\"."});
    // One cause covers both cases, so the text has to name both.
    case Text::UnusableShortcutEntry:
        return Lang.Pick({"Das Programm ist unbekannt, oder sein Pfad ist nicht in UTF-8.",
                          "The program is unknown, or its path is not in UTF-8."});
    case Text::NoSuchShortcut:
        return Lang.Pick(
            {"Es gibt keine solche Verknüpfung oder keinen solchen Ordner.", "There is no such shortcut or folder."});
    }
    // Reached only by a value that no case names, and gives an empty text. As the switch has no
    // default, a compiler that checks switches over enums can report a `Text` added without its
    // case.
    return {};
}

// Puts the words of the current language on the form's fixed controls. The two steps after the
// table read texts that the table has just set, so they have to stay behind it.
void TForm4::ApplyLanguage()
{
    // Each entry ties a control to its German and English words, in that order. A control that
    // gets a new meaning in the form needs its entry changed here as well, since this text
    // replaces the one from the form.
    SetCaptions({
        {this, {"Programmoptionen", "Settings"}},
        {Ui->SpeedButton1, OkCaption},
        {Ui->SpeedButton2, CancelCaption},
        {Ui->SpeedButton5, HelpCaption},

        // Start-up
        {Ui->GroupBox6, {" Beim Programmstart ", " At Programstart "}},
        {Ui->CheckBox6, {"Verbindungsdialogfenster anzeigen", "Show Connection Dialog"}},
        {Ui->CheckBox7, {"Letzte Verbindung wiederherstellen", "Autorebuild last Connection"}},
        {Ui->CheckBox8, {"Letzte Upload-Warteschlange laden", "Autoload last Queue"}},

        // Connection
        {Ui->GroupBox1, {"Timeout ", "Timeout "}},
        {Ui->Label4, {"nach", "after"}},
        {Ui->Label3, {"Sekunden", "seconds"}},
        {Ui->GroupBox8, {"Reconnectversuche", "Try to reconnect"}},
        {Ui->RadioButton8, {"unbegrenzt oft", "Loop"}},
        {Ui->ReconnectUnit, {"Mal", "Times"}},

        // Keep-alive
        {Ui->GroupBox2, {"Keep-Alive", "Keep-Alive"}},
        {Ui->CheckBox1, {"Keep-Alive aktivieren", "Keep-Alive"}},
        {Ui->KeepAliveLead, {"alle", ""}},
        {Ui->Label17, {"Sekunden", "seconds"}},

        // Proxy/SOCKS
        {Ui->GroupBox3, {"Proxy/Socks - Einstellungen", "Proxy/Socks - Settings"}},
        {Ui->CheckBox5, {"Verbindung über Proxyserver aktivieren", "Connection over Proxy"}},
        {Ui->Label16, {"Server :", "Server :"}},
        {Ui->CheckBox2, {"Verbindung über Socksserver aktivieren", "Conncetion over Socks"}},
        {Ui->Label5, {"Server :", "Server :"}},
        {Ui->Label6, {"Port :", "Port :"}},
        {Ui->Label7, {"Benutzername :", "Username :"}},
        {Ui->Label8, {"Passwort :", "Password :"}},

        // Up/download
        {Ui->GroupBox5, {"Auswahl erzwingen ", "Force Selection "}},
        {Ui->Label20, {"Datei :", "Files :"}},
        {Ui->RadioButton1, {"Auswahlbox anzeigen", "Show Dialog"}},
        {Ui->RadioButton17, {"Dateien immer übergehen", "Skip same Files"}},
        {Ui->RadioButton2, {"Dateien immer ersetzen", "Replace all Files"}},
        {Ui->RadioButton3, {"Dateien immer ergänzen", "Append all Files"}},
        {Ui->RadioButton4, {"Dateien anderer Größe immer ersetzen", "Replace all Files if different size"}},
        {Ui->Label21, {"Verzeichnis :", "Folders :"}},
        {Ui->RadioButton5, {"Auswahlbox anzeigen", "Show Dialog"}},
        {Ui->RadioButton6, {"Dateien stets dennoch up/downloaden", "Up/Download same Files anyway"}},
        {Ui->RadioButton7, {"Alle Verzeichnisse übergehen", "Skip same Folders"}},
        {Ui->GroupBox12, {"Umbenennen ", "Rename "}},
        {Ui->CheckBox15,
         {"Beim Upload : Groß- in Kleinbuchstaben umwandeln", "While Uploading : Force Filenames to Lower Case"}},
        {Ui->CheckBox16,
         {"Beim Download : Groß- in Kleinbuchstaben umwandeln", "While Downloading : Force Filenames to Lower Case"}},

        // Smart-download
        {Ui->GroupBox7, {"Smart Download ", "Smart Download "}},
        {Ui->CheckBox4, {"Aktivieren", "Active"}},

        // Automatic-choice
        {Ui->GroupBox4, {"Automatische Auswahl ", "Autoselect "}},
        {Ui->CheckBox3, {"Aktivieren", "Active"}},
        {Ui->Label10, {"nach ", "after "}},
        {Ui->Label11, {"Sekunden ", "Seconds "}},
        {Ui->Label18, {"Datei :", "File :"}},
        {Ui->RadioButton10, {"Letzte Auswahl", "Last Selection"}},
        {Ui->RadioButton18, {"Datei übergehen", "Skip File"}},
        {Ui->RadioButton11, {"Datei ersetzen", "Replace File"}},
        {Ui->RadioButton12, {"Datei ergänzen", "Append File"}},
        {Ui->RadioButton13, {"Datei anderer Größe ersetzen", "Replace File if different size"}},
        {Ui->Label19, {"Verzeichnis :", "Folder :"}},
        {Ui->RadioButton14, {"Letzte Auswahl", "Last Selection"}},
        {Ui->RadioButton15, {"Dateien dennoch up/downloaden", "Up/Download Files anyway"}},
        {Ui->RadioButton16, {"Verzeichnis übergehen", "Skip Folder"}},

        // External-programs
        {Ui->GroupBox9, {"Editor", "Editor"}},
        {Ui->Label1, {"Editor für TXT - Dateien :", "Editor for TXT - Files :"}},
        {Ui->CheckBox10,
         {"Für alle anderen Dateitypen auch diesen Edior benutzen",
          "Force using this Editor for all other Filetypes eigther"}},
        {Ui->Label12, {"Editor für HTML und HTM - Dateien :", "Editor for HTML and HTM - Files :"}},

        // Shell-extension
        {Ui->GroupBox10, {"Windows Shell-Extension", "Windows Shell-Extension"}},
        {Ui->CheckBox9, {"Shell-Extension aktivieren", "Shell-Extension"}},
        {Ui->GroupBox11, {"Verknüpfungen erstellen ", "Create Shortcut "}},
        {Ui->CheckBox11, {"Desktop ", "Desktop "}},
        {Ui->CheckBox12, {"Startmenü ", "Startmenu "}},
        {Ui->CheckBox13, {"Autostartordner", "Startup Folder"}},
        {Ui->CheckBox14, {"Schnellstartleiste", "Quick Launch Bar"}},
    });
    // German says "alle 30 Sekunden", while English has no word before the number. An empty label
    // is hidden so that it takes no room in the layout; as the state is worked out from the text
    // each time, the label comes back with German.
    Ui->KeepAliveLead->setHidden(Ui->KeepAliveLead->text().isEmpty());
    // This button has no caption in the table: its meaning is shown by the number field and the
    // unit beside it. A screen reader gets the unit, "Mal" or "Times", as its name.
    Ui->RadioButton9->setAccessibleName(Ui->ReconnectUnit->text());
}
