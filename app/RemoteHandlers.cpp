/*
 * Carries out the commands on the connection and the remote list, mostly by passing them to Link,
 * Navigation or a dialog. RemoteSelection turns the selected rows into entries, on which
 * downloads, deletion, renaming and counting work. The path box holds the current folder and its
 * parents: FillPathCombo fills it, and a choice goes through ComboBox1KeyPress to Navigation.
 */
#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "app/StatusDisplay.h"
#include "core/DeleteWalker.h"
#include "core/DownloadWalker.h"
#include "core/FolderCounter.h"
#include "core/RemoteEditor.h"
#include "core/Session.h"
#include "core/Texts.h"
#include "ui_Unit1.h"

void TForm1::Verbindungaufbauen1Click()
{
    Forms.Form2.open();
}

void TForm1::Verbindungbeenden1Click()
{
    Link.Connection.Disconnect();
}

void TForm1::Reconnect1Click()
{
    if (Link.MayStartOnline())
        Link.Connection.Reconnect();
}

void TForm1::Abbrechen1Click()
{
    Link.Connection.Cancel();
}

void TForm1::N2Click()
{
    // Opens the same dialog as Verbindungaufbauen1Click, with the flag set beforehand.
    Forms.Form2.EditMode = true;
    Forms.Form2.open();
}

void TForm1::Aktualisieren1Click()
{
    Navigation.Refresh();
}

void TForm1::Herunterladen1Click()
{
    DownloadWalker::Download(Link, Settings, RemoteSelection());
}

void TForm1::Eigenschaften1Click()
{
    // The selection is captured when the command is given, so the count covers those entries even
    // if other rows are selected later. The figures come back through the callback.
    Forms.Form7.CountSelection = [this, selection = RemoteSelection()] {
        FolderCounter::CountSelection(Link, selection,
                                      [this](const CountFigures& figures) { Forms.Form7.ShowFigures(figures); });
    };
    Forms.Form7.open();
}

void TForm1::Alleauswhlen1Click()
{
    (Controls->ListBox1->HasFocus() ? Controls->ListBox1 : Controls->ListView1)->View().selectAll();
}

void TForm1::Lschen1Click()
{
    DeleteWalker::Delete(Link, RemoteSelection());
}

void TForm1::Umbenennen1Click()
{
    // Said aloud, as a user who takes the rename box for open types the new name into the list.
    if (const RemoteEntries selection = RemoteSelection(); selection.size() == 1)
        Navigation.AskAndRename(selection.front());
    else
        Forms.Tell({Lang.LangText(Text::RenameNeedsOneRow), BoxIcon::Information, BoxButtons::Ok});
}

void TForm1::Bearbeiten1Click()
{
    // Acts on exactly one entry; with none or several it does nothing, unlike the rename command,
    // which then tells the user.
    if (const RemoteEntries selection = RemoteSelection(); selection.size() == 1)
        EditRemoteFile(Link, selection.front());
}

void TForm1::Verzeichniswechseln1Click()
{
    Navigation.AskAndChangeFolder();
}

void TForm1::NeuesVerzeichnis1Click()
{
    Navigation.AskAndCreateFolder();
}

void TForm1::ListView1DblClick()
{
    // With several rows selected, the first entry is opened.
    if (const RemoteEntries selection = RemoteSelection(); !selection.empty())
        Navigation.Open(selection.front());
}

void TForm1::BitBtn1Click()
{
    Navigation.GoUp();
}

void TForm1::ComboBox1Change()
{
    const bool staysAtRoot = Link.Folder.CurrentRemoteDir() == "/";
    if (!staysAtRoot)
        ComboBox1KeyPress();
}

void TForm1::ComboBox1KeyPress()
{
    QComboBox* box = Controls->ComboBox1;
    // The item's data holds the path byte for byte, while its text is only for display. It must be
    // read before the index goes back to 0, or the choice would be lost.
    const std::string path = box->currentData().toByteArray().toStdString();
    box->setCurrentIndex(0); // the box names the folder that the server is in, also when the change fails
    if (!path.empty())
        Navigation.GoTo(path);
}

void TForm1::FillPathCombo()
{
    Controls->ComboBox1->clear();
    for (const std::string& folder : FolderAndParents(Link.Folder.CurrentRemoteDir()))
        Controls->ComboBox1->addItem(ToDisplay(folder), QByteArray::fromStdString(folder));
}

void TForm1::ListView1Change()
{
    Status->ShowRemoteSelection();
}

void TForm1::ListView1ColumnClick(int column)
{
    Link.Folder.List.SortByHeaderClick(column);
}

void TForm1::SortRemoteList(int column)
{
    if (MaySort(Link.Folder.List, Text::RemoteSortLimit))
        Link.Folder.List.Sort(column, Controls->Aufsteigend2->isChecked());
}

RemoteEntries TForm1::RemoteSelection() const
{
    return Link.Folder.List.EntriesAt(Controls->ListView1->SelectedRows());
}
