#pragma once

#include "core/OperationState.h"
#include "core/RemoteList.h"

#include <QTimer>

#include <functional>

enum class Text;
struct Session;

/// The short commands on the remote folder. Each ends by listing the folder, which shows how it went.
class Navigator
{
public:
    explicit Navigator(Session& session);

    void Refresh();

    /// Enters a folder row or follows the ".." row; a file row does nothing.
    void Open(const RemoteEntry& entry);
    void GoUp();
    void GoTo(const std::string& path);

    void AskAndChangeFolder();
    void AskAndCreateFolder();
    void AskAndRename(const RemoteEntry& entry);

private:
    /// Lists the folder afterwards if `command` returns true.
    void Run(Op name, const std::function<bool()>& command);

    /// Why the entry may not be given the new name, beside the rows that the user saw; empty where it may. Asks the
    /// server about the new name itself.
    std::string RenameFault(const std::string& oldName, const std::string& newName, RemoteEntries rows);

    /// Empty when the user enters nothing new, and when the server is no longer in the folder that was on screen.
    std::string AskName(Text caption, Text prompt, const std::string& preset);

    void LookIfEmptyTimerTimer();

    Session& Link;
    QTimer LookIfEmptyTimer;
};
