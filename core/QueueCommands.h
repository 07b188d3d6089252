#pragma once

#include "core/UploadQueue.h"

class TKReg;
enum class Text;
struct Message;
struct Session;

/// What the user does to the upload queue, short of uploading it. `rows` are the selected rows.
class QueueCommands
{
public:
    QueueCommands(Session& session, UploadQueue& queue, const TKReg& settings);

    /// From the command line, the clipboard or a file dialog.
    void AddPaths(const std::vector<std::string>& paths);
    void AddDroppedPaths(const std::vector<std::string>& paths);

    /// Adds the paths that later starts of the program have left, if any, and tells how many entries that made. While
    /// another walk fills the queue, it does nothing.
    void TakeHandedOverPaths();

    void AskAndClear();
    void AskAndRemove(const std::vector<int>& rows);

    /// Both work on every entry when no row is selected.
    void AskAndExchangeRelativeFolder(const std::vector<int>& rows);
    void AskAndReplaceInRelativeFolder(const std::vector<int>& rows);

    /// None when the file cannot be read.
    static std::vector<std::string> SavedQueueNames();
    void AskAndSave();
    void LoadSaved(const std::string& storedName);
    static void DeleteSaved(const std::string& storedName);

private:
    Message PathsNotAdded() const;
    QString RelativeFolderCaption(const std::vector<int>& rows, Text ending) const;
    std::vector<UploadQueue::Id> SelectedOrAll(const std::vector<int>& rows) const;

    Session& Link;
    UploadQueue& Queue;
    const TKReg& Settings;
    /// Walks that are filling the queue; each lets the event loop in now and then.
    int Walks = 0;
};
