#pragma once

#include "core/UploadQueue.h"
#include "core/Waiting.h"

#include <sys/types.h>

class Language;
class Log;
class UserQuestions;
struct Message;

/// Puts local files and folder trees into the queue, in batches, keeping the window alive meanwhile. What the queue
/// or the protocol cannot carry is left out with a log line.
class QueueFiller
{
public:
    /// Only the folder walk has a limit.
    static constexpr int MostEntries = 10'000;

    /// The walk lets the event loop in once `turnInterval` has passed since it last did, at the next folder or path.
    QueueFiller(UploadQueue& queue, Log& log, const Language& language, UserQuestions& user,
                std::chrono::milliseconds turnInterval = Pacer::TurnInterval);

    /// Files go to the top level; a folder keeps its own name as the first level, unless its path ends in a slash.
    /// For each path that is neither, `error` is shown. Returns false when there was such a path.
    bool AddPaths(const std::vector<std::string>& paths, const Message& error);

    /// How many entries this object has added.
    int Added() const { return Added_; }

private:
    bool AddPathToQueue(const std::string& path);

    /// False when the walk stopped at the limit.
    bool AddFolderToQueue(const std::string& folder, const std::string& relativeFolder);
    bool AddSubfolder(const std::string& path, const std::string& parentRelativeFolder);
    void AppendQueueEntry(const std::string& path, const std::string& relativeFolder);
    void LeaveOut(const std::string& path, const std::string& reason);
    void Breathe();
    void Flush();

    UploadQueue& Queue;
    Log& Logbook;
    const Language& Lang;
    UserQuestions& User;
    std::vector<QueueEntry> Pending;
    /// Device and inode of the folders that the walk is inside of.
    std::vector<std::pair<dev_t, ino_t>> Ancestors;
    Pacer Pace;
    int Added_ = 0;
};
