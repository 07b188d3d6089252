#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/connections/ConnectionModel.h"

#include <QItemSelectionModel>

#include <memory>
#include <optional>

class HelpViewer;
class Options;
class QAbstractItemView;
class TKKeey;
class TKReg;

namespace Ui {
class Form2;
}

/// The connections manager: keeps the stored connections, and lets the user pick one to connect to. Every show starts
/// from the store.
class TForm2 : public Dialog
{
    Q_OBJECT

public:
    TForm2(const Language& language, TKReg& settings, TKKeey& scrambler, Options& options, HelpViewer& help,
           QWidget* parent = nullptr);
    ~TForm2() override;

    /// Set it before a show to edit the list without connecting. Every close clears it.
    bool EditMode = false;

    /// OK: reloads the options, saves the list and closes; outside edit mode it then asks for the selected connection.
    /// Does nothing while the window is not shown. When the list cannot be saved, it says so and stays open.
    void Button1Click();

    /// Opens the window, and presses OK if the connection used last is still there.
    void RestoreLastConnection();

    void done(int result) override;

signals:
    /// The window has closed by then.
    void ConnectRequested(const StoredConnection& connection);

private:
    enum class Text {
        SaveQuestion = 1,
        PickTitle,
        EditTitle,
        NothingToPick,
        NothingToEdit,
        ShowEditor,
        HideEditor,
        ExportTitle,
        FileFilter,
        FileHeader,
        ImportTitle = 12,
        ImportFailed = 14,
    };

    void FormShow() override;
    void FormShown() override;
    void SaveAndConnect();
    void Cancel();
    void ExportClick();
    void ImportClick();

    // Captions.cpp
    QString LangText(Text text) const;
    void ApplyLanguage();
    void AlignButtons();

    // List.cpp
    void SetUpList();
    QAbstractItemView* CurrentView() const;
    std::optional<int> SelectedRow() const;
    void SelectRow(int row);
    void TrackPointer(const QModelIndex& index);
    void Pick(const QModelIndex& index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Editor.cpp
    void SetUpEditor();
    void ShowEditor(bool shown);
    void ToggleEditor();
    void ShowSelectedRow();
    void EnableCommands();
    void EditField(ConnectionModel::Field field, const std::string& value);
    void EditPassword(QString text);
    void AddConnection();
    void DeleteConnection();
    void Rauf() { MoveConnection(-1); }
    void Runter() { MoveConnection(+1); }
    void MoveConnection(int rows);

    std::unique_ptr<Ui::Form2> Ui;
    TKReg& Settings;
    TKKeey& Scrambler;
    Options& LiveOptions;

    ConnectionModel Model;

    /// Shared by the report view and the icon view.
    QItemSelectionModel Selection{&Model};

    /// Whether the row under the pointer becomes selected.
    bool HotTracking = true;

    /// Whether Cancel offers to save.
    bool ConnectionsModified = false;
};
