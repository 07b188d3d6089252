#pragma once

#include "core/Batch.h"
#include "core/UploadFolders.h"
#include "core/UploadQueue.h"

/// One run of the upload queue into the current remote folder. An entry leaves the queue only when its file is whole
/// on the server or was skipped.
class UploadEngine
{
public:
    /// The upload command. Returns when the run has ended.
    static void Upload(Session& session, UploadQueue& queue);

private:
    UploadEngine(Session& session, UploadQueue& queue, Batch& batch);

    /// False when no entry is left, or the run has stopped.
    bool UploadNext();

    /// False when the entry has to stay in the queue.
    bool Settle(const QueueEntry& entry);

    Session& Link;
    UploadQueue& Queue;
    Batch& Run;
    ExistsJudge Judge;
    UploadFolders Folders;
};
