#pragma once

#include "core/Batch.h"
#include "core/ExistsJudge.h"

/// One file of the current remote folder on its way to the disk, over as many tries as it takes. The exists rule is
/// applied once: what a later try finds at the target is this download's own work, to be completed.
class FileDownload
{
public:
    FileDownload(Session& session, ExistsJudge& judge, std::string remoteName, std::string localPath,
                 std::optional<std::int64_t> listedSize);

    /// Done when the file is whole on the disk, or rightly skipped.
    Attempt DownloadFile();

    /// After a failure: whether more of the file is at the target than ever before.
    bool GotFurther();

private:
    enum class Plan { Undecided, Fetch, Overwrite, Append };

    /// False when the connection is lost.
    bool Measure();
    Attempt Decide();
    Attempt Receive(bool resume);
    bool HasOwnStump() const;

    Session& Link;
    ExistsJudge& Rules;
    const std::string RemoteName;
    const std::string LocalPath;

    Plan Chosen = Plan::Undecided;
    std::optional<std::int64_t> BytesTotal;
    /// The size comes from SIZE, not from a listing that may be old.
    bool SizeIsFresh = false;
    /// The try that follows the decision goes on with the size that the decision used.
    bool Measured = false;
    /// The remote size when this download last wrote to the target.
    std::optional<std::int64_t> TotalWhenWritten;
    bool ConnectionWasLost = false;
    bool ServerRestarts = true;
    std::int64_t MostAtTarget = 0;
};
