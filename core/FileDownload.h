#pragma once

#include "core/Batch.h"
#include "core/ExistsJudge.h"
#include "core/FtpCommands.h"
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

    /// Once the file is given up: cuts off what resumes added while the server had not shown that it begins at the
    /// offset, so that nothing is built on it later.
    void LeaveWhatIsVouchedFor();

private:
    enum class Plan { Undecided, Fetch, Overwrite, Append };

    struct ResumePoint {
        std::int64_t Offset = 0;
        /// The stump's bytes from the offset on differ from its first ones, which a server that ignores the offset
        /// would send in their place.
        bool Telling = false;
    };

    Attempt Receive(bool resume);
    ResumePoint ResumePointIn(std::int64_t stump) const;
    /// Weighs what the server sent for a resume: whether it shows that the server began at the offset, or that it
    /// began elsewhere.
    void JudgeResume(const ResumePoint& from, std::int64_t stump, const TransferResult& result);
    /// Cuts the stump back to what is vouched for and at most to where the last resume began, and fetches the file
    /// whole from now on.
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
    /// The size of the stump before the last resume.
    std::int64_t LastResumedFrom = 0;
    /// How much of the target is known to be the file's own: what the user asked to have completed, what came from
    /// byte 0, and what resumes added once the server had shown that it begins at the offset asked for.
    std::int64_t Vouched = 0;
    /// A resume has added bytes past what is vouched for.
    bool HoldsUnvouched = false;
    bool ServerRestarts = true;
    /// No offset of this server is to be built on for this file any more.
    bool FetchWhole = false;
    /// The file is whole beside the target, and could not take its place.
    bool PlacementFailed = false;
    /// Under the append rule, the size of the user's own start of the file.
    std::int64_t UsersStump = -1;
    /// That start turned out to be no start of the server's file.
    bool NoStartOfIt = false;
    std::int64_t MostAtTarget = 0;
};
