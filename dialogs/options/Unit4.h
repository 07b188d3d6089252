#pragma once

#include "components/FastShellLink.h"
#include "core/Options.h"
#include "dialogs/Dialog.h"

#include <QButtonGroup>

#include <map>
#include <memory>

class HelpViewer;
class TKKeey;
class TKReg;

namespace Ui {
class Form4;
}

/// The options dialog. Its controls are the options: what is left in them, even by Cancel, is in force until the next
/// `LoadSettings`. Only OK stores them.
class TForm4 : public Dialog, public Options
{
    Q_OBJECT

public:
    TForm4(const Language& language, TKReg& settings, TKKeey& scrambler, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm4() override;

    /// While this answers true, OK offers to disconnect.
    std::function<bool()> IsConnected;

    /// Calls `change`, and gives an existing send-to shortcut its name in the language that results.
    void SwitchLanguage(const std::function<void()>& change);

    void LoadSettings() override;

    bool ShowConnectionsOnStart() const override;
    bool ConnectOnStart() const override;
    bool LoadQueueOnStart() const override;
    int TimeoutSeconds() const override;
    int KeepAliveSeconds() const override;
    bool KeepAlive() const override;
    int ReconnectAttempts() const override;
    bool ResumeAfterReconnect() const override;
    std::optional<std::string> ProxyServer() const override;
    std::optional<SocksOptions> Socks() const override;
    std::optional<FileAction> ForcedFileAction() const override;
    std::optional<DirAction> ForcedDirAction() const override;
    std::optional<FileAction> PreselectedFileAction() const override;
    std::optional<DirAction> PreselectedDirAction() const override;
    std::optional<int> AutoSelectSeconds() const override;
    bool LowerCaseOnUpload() const override;
    bool LowerCaseOnDownload() const override;
    std::string TextEditor() const override;
    std::string HtmlEditor() const override;
    bool TextEditorForAllTypes() const override;

signals:
    void DisconnectRequested();

private:
    enum class Text {
        DisconnectQuestion = 20,
        TextEditorTitle,
        ProgramFilter,
        HtmlEditorTitle,
        SendToName,
        ShortcutNotCreated,
        ShortcutNotDeleted,
        NoShellFolder,
        UnusableShortcutName,
        UnusableShortcutEntry,
        NoSuchShortcut,
    };

    static constexpr int DefaultTimeout = 10;
    static constexpr int DefaultKeepAlive = 60;
    static constexpr int DefaultReconnects = 5;
    static constexpr int DefaultAutoSelect = 15;

    void FormShow() override;
    void SetUpSwitches();
    void EnableDependentControls();
    void BrowseForEditor(QLineEdit* edit, Text title);
    void SpeedButton1Click();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Captions.cpp
    QString LangText(Text text) const;
    void ApplyLanguage();

    // Pages.cpp
    void SetUpPages();
    void BuildTree();
    void ShowSelectedPage();
    void ReserveRoomForDescriptions();

    // Settings.cpp
    struct Bindings;
    Bindings Bind();
    void StoreSettings();
    void SetBytes(QLineEdit* edit, const std::string& bytes);
    std::string Bytes(const QLineEdit* edit) const;

    // Shortcuts.cpp
    enum class Shortcut { SendTo, Desktop, StartMenu, Startup, QuickLaunch };
    void SetUpShortcuts();
    void LoadShortcuts();
    std::string ShortcutName(Shortcut shortcut) const;
    /// Writes or deletes the shortcut, says why when that fails, and leaves the box showing whether it is there.
    void SetShortcut(Shortcut shortcut, bool present);
    void WriteShortcut(Shortcut shortcut);
    /// Runs the work, and says in the words of the moment why it could not write or delete the shortcut.
    void ActOnShortcut(Text failure, const std::string& name, const std::function<void()>& work);
    QString ShortcutFailure(Text failure, const std::string& name, const ShortcutError& error) const;

    std::unique_ptr<Ui::Form4> Ui;
    TKReg& Settings;
    TKKeey& Scrambler;
    TFastShellLink Shell;

    /// A button's id is the number that is stored for it: 0 for no fixed action, else the FileAction or DirAction.
    QButtonGroup ForcedFileChoice;
    QButtonGroup ForcedFolderChoice;
    QButtonGroup AutoFileChoice;
    QButtonGroup AutoFolderChoice;

    /// What the fields were filled with, which need not be UTF-8.
    std::map<const QLineEdit*, std::string> OriginalBytes;
};
