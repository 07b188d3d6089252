/*
 * Declares the window whose methods are spread by subject over several source files. Its data are
 * references to objects that Program builds first, the helpers made from them, and the controls.
 * Menu items and signals reach the private handlers through the Bind methods and through connect,
 * and the handlers read selections from the controls and pass the work on. Of the two timers, one
 * ticks fast for Timer1Timer and one looks for paths from later starts.
 */
#pragma once

#include "app/FileListView.h"
#include "core/Navigator.h"
#include "core/QueueCommands.h"
#include "platform/gui/Icons.h"
#include "platform/gui/ShellExt.h"
#include "platform/gui/ToolkitLanguage.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

// Forward declarations are enough for the references and the unique_ptr members, as constructor
// and destructor are defined in the source file, where the types are complete.
class Dialogs;
class Language;
class StatusDisplay;
class TKKeey;
class WindowLayout;

namespace Ui {
class Form1;
}

/// The main window. It shows the two lists and the log, and forwards each command to the part of core/ whose job
/// it is.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // Keeps references to all six arguments, so they must outlive the window.
    TForm1(TKReg& settings, const TKKeey& scrambler, Language& language, Dialogs& dialogs, Session& session,
           UploadQueue& queue);
    ~TForm1() override;

    /// Shows the window as it was left, and then runs the start-up sequence with the command line's paths.
    void Start(const std::vector<std::string>& paths);

    /// With the dialog that is open, if any.
    void BringToFront();

signals:
    // Sent once a close was accepted and the connection told to end; the first instance leaves its
    // event loop on it.
    void Closed();

private:
    // Unit1.cpp: from start to close
    void FormCreate();
    void FormShow();
    void StartResizeTimerTimer(const std::vector<std::string>& paths);
    // Returns whether any path was more than blanks, not whether the queue took it.
    bool AddParamsToQueue(const std::vector<std::string>& paths);
    void LookForFilesTimer();
    // Goes through closeEvent like the window's own close button, with the same question.
    void Programmbeenden1Click() { close(); }
    // True lets the window close. Saves the layout first, even if the user then chooses to stay.
    bool FormCloseQuery();
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Bindings.cpp: which control runs what
    using Items = std::initializer_list<QAction*>;
    using Handler = void (TForm1::*)();
    void Bind(Items items, std::optional<Icon> icon, const std::function<void()>& command);
    void Bind(Items items, std::optional<Icon> icon, Handler handler);
    void BindChoice(const std::vector<std::pair<QAction*, QAction*>>& twins, const std::function<void(int)>& choose);
    void BindConnectionMenu();
    void BindRemoteMenu();
    void BindQueueMenu();
    void BindExtrasAndHelpMenus();
    void BindLists();
    void BindDialogs();

    // Captions.cpp
    void ApplyLanguage();

    // Enabling.cpp
    void Timer1Timer();

    // RemoteHandlers.cpp
    void Verbindungaufbauen1Click();
    void Verbindungbeenden1Click();
    void Reconnect1Click();
    void Abbrechen1Click();
    void N2Click();
    void Aktualisieren1Click();
    void Herunterladen1Click();
    void Eigenschaften1Click();
    void Alleauswhlen1Click();
    void Lschen1Click();
    void Umbenennen1Click();
    void Bearbeiten1Click();
    void Verzeichniswechseln1Click();
    void NeuesVerzeichnis1Click();
    void ListView1DblClick();
    void BitBtn1Click();
    void ComboBox1Change();
    // Goes to the path chosen in the box; runs for Enter and, away from the root, for
    // ComboBox1Change.
    void ComboBox1KeyPress();
    void FillPathCombo();
    void ListView1Change();
    void ListView1ColumnClick(int column);
    void NachDateiname1Click() { SortRemoteList(RemoteList::NameColumn); }
    void NachDateigre1Click() { SortRemoteList(RemoteList::SizeColumn); }
    void Nach1Click() { SortRemoteList(RemoteList::DateColumn); }
    void NachZeit1Click() { SortRemoteList(RemoteList::TimeColumn); }
    void NachAttribute1Click() { SortRemoteList(RemoteList::AttributesColumn); }
    void SortRemoteList(int column);
    RemoteEntries RemoteSelection() const;

    // QueueHandlers.cpp
    void Upload1Click();
    void Allemarkieren1Click();
    void Dateilschen1Click();
    void RelativenPfadndern1Click();
    void RelativenPfadteilweiseersetzen1Click();
    void Lschen2Click();
    void Dateieneinfgen1Click();
    void Ordnerhinzufgen1Click();
    void AusZwischenablage2Click();
    void QueueSpeichern1Click();
    void QueueLoadItemClick(const std::string& storedName);
    void QueueDeleteItemClick(const std::string& storedName);
    void BuildSavedQueueMenus();
    void ListBox1Change();
    void ListBox1ColumnClick(int column);
    void nachDateiname3Click() { SortQueue(UploadQueue::NameColumn); }
    void nachAbsolutemPfad1Click() { SortQueue(UploadQueue::LocalFolderColumn); }
    void nachRelativpfad1Click() { SortQueue(UploadQueue::RelativeFolderColumn); }
    void SortQueue(int column);
    // Shows the refusal itself when it returns false, so callers just leave the order as it is.
    bool MaySort(const FileTable& table, Text refusal);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void ClipboardChanged();

    // ExtrasHandlers.cpp
    void Programmoptionen1Click();
    void Einstellungenexportieren1Click();
    void Einstellungenimportieren1Click();
    void Logbuchlschen1Click();
    void Logbuchspeichern1Click();
    void Deutsch1Click() { SwitchLanguage(true); }
    void English1Click() { SwitchLanguage(false); }
    void SwitchLanguage(bool german);
    void Kurzhilfe1Click();
    void Lizenzvertrag1Click();
    void ZurKalvaroInternetseite1Click();
    void Feedback1Click();
    void berKalvaroTessaro1Click();

    TKReg& Settings;
    const TKKeey& Scrambler;
    Language& Lang;
    Dialogs& Forms;
    Session& Link;
    UploadQueue& Queue;

    Navigator Navigation;
    QueueCommands QueueTools;
    ToolkitLanguage ToolkitTexts;
    // Owned by the window as its Qt parent, so it is deleted after the members.
    TShellExt* ShellExt1 = nullptr;
    std::unique_ptr<Ui::Form1> Controls;
    std::unique_ptr<WindowLayout> Layout;
    // Destroyed before Layout and Controls, being declared last of the three, while the widgets
    // that it refers to still live as children of the window.
    std::unique_ptr<StatusDisplay> Status;

    /// Asking the clipboard is a round trip to another program, too dear for every tick.
    bool ClipboardHoldsFiles = false;
    QTimer Timer1;
    // Stopped while handed-over paths are being added, so the runs cannot overlap.
    QTimer LookForFiles;
};
