#include "core/Texts.h"

#include "core/ExportFile.h"
#include "core/Product.h"

Bilingual BothLanguages(Text text)
{
    switch (text) {
    case Text::LoginIncorrect:
        return {"Benutername oder Passwort sind nicht korrekt.\nBitte überprüfen Sie Ihre Angaben in den "
                "Verbindungseinstellungen.\n\nVerbindung wurde beendet.",
                "Username or Password are incorrect.\nPlease check your settings in the Connections "
                "Dialog.\n\nConnection closed."};
    case Text::ProductTitle:
        return {MsgTitle, MsgTitle};
    case Text::Version:
        return {VersionText, VersionText};
    case Text::QueueLimit:
        return {"Sie können nicht mehr als 10.000 Dateien in die Warteschlange aufnehmen.\nVorgang abgebrochen.",
                "You cannot add more than 10.000 Files to Queue."};
    case Text::DropFailed:
        return {"Fehler beim Hinzufügen von Dateien zur Warteschlange.",
                "An error occured while adding files to Queue."};
    case Text::ClearQueueQuestion:
        return {"Möchten Sie wirklich die gesamte Warteschlange löschen?", "Do you really want to clear the Queue?"};
    case Text::Hide:
        return {"Ausblenden", "Hide"};
    case Text::ExitWhileConnectedQuestion:
        return {"Es wird empfohlen, die bestehende FTP-Verbindung zu\nbeenden, bevor Sie das Programm "
                "verlassen.\n\nMöchten Sie dennoch fortfahren?",
                "You should close the current FTP-Connection before attempting to exit the program.\n\nDo you still "
                "want to proceed?"};
    case Text::FilesInQueue:
        return {" Files in Queue", " Files in Queue"};
    case Text::Of:
        return {" of ", " of "};
    case Text::BytesEnd:
        return {" Bytes )", " Bytes )"};
    case Text::DeleteOneStart:
        return {"Möchten Sie das ", "Do you want to delete "};
    case Text::DeleteOneEnd:
        return {" Objekt wirklich löschen?", " Object?"};
    case Text::DeleteManyStart:
        return {"Möchten Sie die ", "Do you want to delete "};
    case Text::DeleteManyEnd:
        return {" Objekte wirklich löschen?", " Objects?"};
    case Text::ObjectsSelected:
        return {" Objects selected", " Objects selected"};
    case Text::CreateFolderCaption:
        return {"Verzeichnis erstellen", "Create Folder"};
    case Text::CreateFolderPrompt:
        return {"Name", "Name"};
    case Text::UnqueueOneStart:
        return {"Möchten Sie ", "Do you want to delete "};
    case Text::UnqueueOneEnd:
        return {" Datei wirklich aus der Warteschlange löschen?", " file from Queue?"};
    case Text::UnqueueManyStart:
        return {"Möchten Sie alle ", "Do you want to delete "};
    case Text::UnqueueManyEnd:
        return {" Dateien wirklich aus der Warteschlange löschen?", " files from Queue?"};
    case Text::RenameFolderCaption:
        return {"Verzeichnis umbenennen", "Rename Folder"};
    case Text::RenameFolderPrompt:
        return {"Name", "Name"};
    case Text::RenameFileCaption:
        return {"Datei umbenennen", "Rename File"};
    case Text::RenameFilePrompt:
        return {"Name", "Name"};
    case Text::ChangeFolderCaption:
        return {"Verzeichnis wechseln", "Change Folder"};
    case Text::ChangeFolderPrompt:
        return {"Name", "Name"};
    case Text::DownloadAllQuestion:
        return {"Alle Dateien und Unterverzeichnisse herunterladen?", "Download ALL Files, Folders and Subfolders?"};
    case Text::EmptyQueueNotSaved:
        return {"Warteschlange ist leer und kann nicht gespeichert werden.",
                "Queue is empty. You cannot save an empty Queue."};
    case Text::SaveQueueCaption:
        return {"Warteschlange speichern", "Save Queue"};
    case Text::SaveQueuePrompt:
        return {"Name", "Name"};
    case Text::AddFilesTitle:
        return {"Datei hinzufügen", "Add File"};
    case Text::AllFilesFilter:
        return {"Alle Dateien (*.*)|*.*", "All Files (*.*)|*.*"};
    case Text::AddFolderTitle:
        return {"Wählen Sie den Ordner, dessen Dateien/Verzeichnisse eingefügt werden sollen.",
                "Please select the Folder whose Files and Subfolders are to be added to the Queue."};
    case Text::QueueSortLimit:
        return {"In der Warteschlange befinden sich mehr als 1.000 Dateien.\nEs können jedoch nicht mehr als 1.000 "
                "Dateien sortiert werden.\n\nVorgang wurde abgebrochen.",
                "There are more than 1.000 Files in the Queue.\nYou cannot sort more than 1.000 Files."};
    case Text::WebAddress:
        return {"https://www.kalvaro.example/de/", "https://www.kalvaro.example/en/"};
    case Text::MailAddress:
        return {"mailto:kontakt@kalvaro.example", "mailto:feedback@kalvaro.example"};
    case Text::QueuePathSortLimit:
        return {"In der Warteschlange befinden sich mehr als 1.000 Dateien.\nEs können jedoch nicht mehr als 1.000 "
                "Dateien sortiert werden.\n\nVorgang wurde abgebrochen.",
                "There are more than 1.000 Files in the Queue.\nYou cannot sort more than 1.000 Files."};
    case Text::All:
        return {"alle", "all"};
    case Text::RelativePathStart:
        return {"Relativpfad für ", "Change Relative Path for "};
    case Text::ExchangePathEnd:
        return {" Datei(en) austauschen", " File(s) - exchange"};
    case Text::NewPathPrompt:
        return {"Neuer Relativpfad", "New Path"};
    case Text::VersionLabel:
        return {"Version ", "Version "};
    case Text::RemoteSortLimit:
        return {"In der Warteschlange befinden sich mehr als 1.000 Dateien.\nEs können jedoch nicht mehr als 1.000 "
                "Dateien sortiert werden.\n\nVorgang wurde abgebrochen.",
                "There are more than 1.000 Files in the Queue.\nYou cannot sort more than 1.000 Files."};
    case Text::ReplaceInPathEnd:
        return {" Datei(en) ändern", " File(s) - partly"};
    case Text::SearchTextPrompt:
        return {"Zu ersetzender Text", "Text to be exchanged"};
    case Text::ReplacementTextPrompt:
        return {"Einzufügender Text", "New Text"};
    case Text::ClearLogQuestion:
        return {"Möchten Sie das Logbuch wirklich löschen?", "Do you want to clear the Logfile?"};
    case Text::SaveLogTitle:
        return {"Logbuch speichern", "Save Logfile"};
    case Text::LogFilter:
        return {"ASCII (*.txt)|*.txt|RichText (*.rtf)|*.rtf", "ASCII (*.txt)|*.txt|RichText (*.rtf)|*.rtf"};
    case Text::ExportSettingsTitle:
        return {"Programmoptionen exportieren", "Export Settings"};
    case Text::SettingsFilter:
        return {"Konfigurationsdatei (*.cfg)|*.cfg", "Configurationfile (*.cfg)|*.cfg"};
    case Text::SettingsFileHeader:
        return {" - KONFIGURATIONSDATEI", " - CONFIGURATIONFILE"};
    case Text::DoNotEdit:
        return {DoNotEditLine, DoNotEditLine};
    case Text::ImportSettingsTitle:
        return {"Programmoptionen importieren", "Import Settings"};
    case Text::ImportSettingsFailed:
        return {"Beim Importieren der Konfigurationsdatei ist ein Fehler aufgetreten",
                "An error occured while loading the Configurationfile"};
    case Text::EditorNotFound:
        return {"Der Editor zum Bearbeiten von Dateien wurde nicht gefunden.\nBitte überprüfen Sie die Einstellungen "
                "in den Programmoptionen.",
                "The specified Editor for the Filetype was not found.\nPlease check over the Settings."};
    case Text::EditNow:
        return {"Sie können nun die Datei mit dem Editor bearbeiten.\nDanach müssen Sie die Änderungen speichern und "
                "den Editor schließen.",
                "Now you can edit the file whith the specified Editor.\nAfter saving the modifications you have to "
                "close the Editor."};
    case Text::UploadEditQuestion:
        return {"Möchten Sie die Änderungen nun ins Internet hochladen?",
                "Do you want to upload the modifications you made to this file?"};
    case Text::PathsNotAdded:
        return {"Fehler beim Hinzufügen von Dateien zur Warteschlange.\n\nEventuell sind zu viele Dateien ausgewählt. "
                "Beachten Sie, daß die Parametergesamtlänge ( jede Datei wird als Parameter mit Ordner der "
                "Parameterzeile angehängt ) 255 Zeichen nicht überschreiten darf.\n\nSie können dieses Problem in "
                "Zukunft vermeiden, wenn Sie...\n-  die Dateien über Kopieren&Einfügen an die Warteschlange "
                "anhängen\n-  die Dateien per Drag&Drop mit der Maus in das Warteschlangenfeld ziehen\n-  im Programm "
                "Datei hinzufügen wählen\n-  weniger Dateien gleichzeitig auswählen\n-  statt vieler Dateien einen "
                "Ordner auswählen\n\nAlle identifizierbaren Dateien wurden hinzugefügt.",
                "An error occured while adding Files to the Queue.\n\nIn some cases you have selected to many Files. "
                "The Parameterstring cannot hold more than 255 characters.\n\nYou can avoid this problem in future "
                "by...\n-  Adding Files using Copy&Paste\n-  Adding Files using Drag&Drop\n-  Adding Files using the "
                "''Add File'' Menuentry in the program\n-  Adding not too many Files at one time\n-  Adding a Folder "
                "instead of many Files\n\nAll Files which could be identified were added."};
    case Text::PathsAdded:
        return {" Datei(en) wurde(n) erfolgreich der Warteschlange angehängt.",
                " File(s) successfully added to Queue."};
    case Text::RenameNeedsOneRow:
        return {"Es wurde nichts umbenannt: Markieren Sie zuerst genau eine Datei oder ein Verzeichnis.",
                "Nothing was renamed: select exactly one file or folder first."};
    }
    return {"", ""};
}
