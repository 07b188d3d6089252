#pragma once

#include "core/ExistsRules.h"

#include <optional>
#include <string>

struct SocksOptions {
    std::string Server;
    std::string Port;
    std::string User;
    std::string Password;
};

/// The program's options as they stand at this moment. Numbers are always usable: a text that is none counts as
/// the option's default.
class Options
{
public:
    static constexpr int UnlimitedReconnects = -1;

    virtual ~Options() = default;

    /// Goes back to the stored values.
    virtual void LoadSettings() = 0;

    virtual bool ShowConnectionsOnStart() const = 0;
    virtual bool ConnectOnStart() const = 0;
    virtual bool LoadQueueOnStart() const = 0;

    /// Both intervals are at least one second, and still fit an int as milliseconds.
    virtual int TimeoutSeconds() const = 0;
    virtual int KeepAliveSeconds() const = 0;
    virtual bool KeepAlive() const = 0;
    virtual int ReconnectAttempts() const = 0;
    virtual bool ResumeAfterReconnect() const = 0;

    /// Nothing while switched off.
    virtual std::optional<std::string> ProxyServer() const = 0;
    virtual std::optional<SocksOptions> Socks() const = 0;

    /// Nothing for "show the dialog".
    virtual std::optional<FileAction> ForcedFileAction() const = 0;
    virtual std::optional<DirAction> ForcedDirAction() const = 0;

    /// Nothing for "the last answer".
    virtual std::optional<FileAction> PreselectedFileAction() const = 0;
    virtual std::optional<DirAction> PreselectedDirAction() const = 0;

    /// The count-down of the exists dialog; nothing while switched off.
    virtual std::optional<int> AutoSelectSeconds() const = 0;

    virtual bool LowerCaseOnUpload() const = 0;
    virtual bool LowerCaseOnDownload() const = 0;

    virtual std::string TextEditor() const = 0;
    virtual std::string HtmlEditor() const = 0;
    virtual bool TextEditorForAllTypes() const = 0;
};
