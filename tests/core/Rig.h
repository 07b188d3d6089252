#pragma once

#include "components/KKeey.h"
#include "components/KReg.h"
#include "core/Connections.h"
#include "core/QueueCommands.h"
#include "core/Session.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Wait.h"

#include <gmock/gmock.h>

#include <deque>

using Strings = std::vector<std::string>;

struct TestOptions : Options {
    int Timeout = 60;
    int KeepAliveEvery = 0;
    int Reconnects = 5;
    bool Resume = true;
    bool LowerCase = false;
    std::optional<std::string> Proxy;
    std::optional<FileAction> ForcedForFiles;
    std::string Editor;

    void LoadSettings() override {}
    bool ShowConnectionsOnStart() const override { return false; }
    bool ConnectOnStart() const override { return false; }
    bool LoadQueueOnStart() const override { return false; }
    int TimeoutSeconds() const override { return Timeout; }
    int KeepAliveSeconds() const override { return std::max(KeepAliveEvery, 1); }
    bool KeepAlive() const override { return KeepAliveEvery > 0; }
    int ReconnectAttempts() const override { return Reconnects; }
    bool ResumeAfterReconnect() const override { return Resume; }
    std::optional<std::string> ProxyServer() const override { return Proxy; }
    std::optional<SocksOptions> Socks() const override { return {}; }
    std::optional<FileAction> ForcedFileAction() const override { return ForcedForFiles; }
    std::optional<DirAction> ForcedDirAction() const override { return {}; }
    std::optional<FileAction> PreselectedFileAction() const override { return {}; }
    std::optional<DirAction> PreselectedDirAction() const override { return {}; }
    std::optional<int> AutoSelectSeconds() const override { return {}; }
    bool LowerCaseOnUpload() const override { return LowerCase; }
    bool LowerCaseOnDownload() const override { return LowerCase; }
    std::string TextEditor() const override { return Editor; }
    std::string HtmlEditor() const override { return {}; }
    bool TextEditorForAllTypes() const override { return false; }
};

/// Says yes to everything, and gives the answers that the test has set.
struct TestUser : UserQuestions {
    /// Nothing cancels the dialog.
    std::optional<FileAction> FileAnswer = FileAction::Skip;
    /// Folders whose name ends like this are skipped, all others used.
    std::string SkipsFolder = "<none>";
    bool ForAll = false;
    std::deque<std::string> Typed;
    std::string DownloadFolder;
    /// Runs while any question is open.
    std::function<void()> Meanwhile = [] {};

    Strings Told;
    Strings AskedAbout;
    /// The texts that each input box offered.
    Strings Presets;

    void Tell(const Message& message) override { Told.push_back(message.Text.toStdString()); }
    bool Confirm(const Message&) override;
    std::string AskText(const QString&, const QString&, const std::string& preset) override;
    bool AskExists(const ExistsQuestion& question, ExistsRules& rules) override;
    std::optional<std::string> AskDownloadFolder(const std::string&) override { return DownloadFolder; }
    std::optional<std::string> AskPassword() override { return std::nullopt; }
};

/// All of core/ without a window and without its pauses, with a local folder and a scripted server.
struct Rig {
    Rig();

    /// Starts the connect, and returns when its first attempt has ended.
    void BeginConnect(const std::string& folder = "/");

    /// Returns logged in, with the folder's rows listed and an empty transcript. Throws when that doesn't happen.
    void Connect(const std::string& folder = "/");
    /// The same, but keeps the transcript.
    void ConnectTo(const std::string& port, const std::string& user, const std::string& password,
                   const std::string& folder);

    /// Writes the local file and queues it.
    void Enqueue(const std::string& name, const std::string& content, const std::string& relativeFolder = TopLevel);

    /// These return when the command has, and take names of rows in the remote list.
    void Upload();
    void Download(const Strings& names);
    void Delete(const Strings& names);
    RemoteEntries Select(const Strings& names) const;

    /// Runs the action once, from the event loop, as soon as the condition holds.
    void When(std::function<bool()> condition, std::function<void()> action);
    void WhenHeld(std::function<void()> action);

    Strings RowNames() const;
    Strings QueuedNames() const;
    std::string LogText() const;
    FileTree Remote() const { return TreeContent(Server.Root().Path()); }
    FileTree Downloaded() const { return TreeContent(Target.Path()); }
    void PutRemote(const FileTree& tree) const { PutTree(Server.Root().Path(), tree); }

    FtpServer Server;
    TempFolder Local;
    TempFolder Target;
    TKReg Settings;
    TKKeey Scrambler;
    Language Lang;
    TestOptions Opts;
    TestUser User;
    Session Link;
    UploadQueue Queue;
    QueueCommands QueueTools;

private:
    QObject Timers;
};

struct CoreTest : testing::Test, Rig {
};

/// One line of a Unix listing.
std::string ListLine(const std::string& name, bool isFolder = false, int size = 3);
