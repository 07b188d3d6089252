#pragma once

#include "core/Batch.h"
#include "core/ExistsJudge.h"
#include "platform/FileStream.h"

/// One file of the current remote folder on its way to the disk, over as many tries as it takes. The exists rule is
/// applied once: what a later try finds at the target is this download's own work, to be completed.
class FileDownload
{
public:
    FileDownload(Session& session, Batch& batch, std::string remoteName, std::string localPath,
                 std::optional<std::int64_t> listedSize);

    /// Begins a try by asking the server for the size. False when the connection is lost.
    bool Measure();

    /// False when the exists rule leaves the local file as it is. Asks at most once.
    bool Decide(ExistsJudge& judge);

    /// Done when the file is whole on the disk.
    Attempt DownloadFile();

    /// After a failure: whether more of the file is at the target than ever before.
    bool GotFurther();

private:
    enum class Plan { Undecided, Fetch, Overwrite, Append };

    Attempt Receive(bool resume);
    /// Whether a resume that failed wrote, at its offset, the bytes that the file begins with.
    bool StartedOver(std::int64_t offset) const;
    /// Cuts the stump back to where the last resume began, and fetches the file whole from now on.
    void TakeBackResume();
    bool HasExpectedSize(bool resumed);
    bool HasOwnStump() const;
    Attempt Complete();

    Session& Link;
    Batch& Run;
    const std::string RemoteName;
    const std::string LocalPath;

    Plan Chosen = Plan::Undecided;
    /// Of a download that replaces a file that was there before, which stays whole until this one is.
    std::optional<TFileBeside> Replacement;
    /// Where the bytes go: the target, or the file beside it.
    std::string Into = LocalPath;
    std::optional<std::int64_t> BytesTotal;
    /// The size comes from SIZE, not from a listing that may be old.
    bool SizeIsFresh = false;
    /// The remote size when this download last wrote to the target, whose bytes are then sound.
    std::optional<std::int64_t> TotalWhenWritten;
    bool ConnectionWasLost = false;
    /// The last transfer that wrote to the stump resumed it, and failed.
    bool LastResumeFailed = false;
    std::int64_t LastResumeOffset = 0;
    bool ServerRestarts = true;
    /// No offset of this server is to be built on for this file any more.
    bool FetchWhole = false;
    /// The file is whole beside the target, and could not take its place.
    bool PlacementFailed = false;
    std::int64_t MostAtTarget = 0;
};
