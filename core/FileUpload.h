#pragma once

#include "core/Batch.h"
#include "core/UploadFolders.h"
#include "platform/FileStream.h"

/// One queue entry on its way to the server, over as many tries as it takes. The exists rule is applied once: what
/// a later try finds at the target is this upload's own work, to be completed.
///
/// Nothing is appended to a file on the server that its last bytes do not show to be the start of the local file: a
/// file of the user's that is not stays as it is, and the entry stays queued. A copy that holds parts of more than
/// one version of the file would pass for a start; where the upload stored it, over an older file too, it is removed.
class FileUpload
{
public:
    FileUpload(Session& session, Batch& batch, UploadFolders& folders, ExistsJudge& judge, std::string folderKey,
               std::string localPath);

    /// Done when the file is whole on the server, or rightly skipped.
    Attempt UploadFile();

    /// After a failure: whether more of the file is at the target than ever before.
    bool GotFurther();

private:
    enum class Plan { Undecided, Store, Append };

    /// Sets Older. False when the server cannot tell whether there is such a file.
    bool FindOlder();
    Attempt Decide();
    /// Applies the exists rule to Older, or stores where there is none.
    Attempt ApplyRule();
    Attempt AppendToExisting();
    Attempt StoreOrComplete();
    Attempt AppendAndVerify(std::int64_t offset);

    enum class StartCheck { Same, Differs, ShowsNothing };
    /// Whether the server's file, of that size, is the start of the local file, as far as its end shows. Throws
    /// std::system_error where the local file cannot be read.
    StartCheck CheckStart(std::int64_t size);
    void RemoveMixedCopy();
    Attempt AcceptAsWhole();
    Attempt Send(std::optional<std::int64_t> appendAt);

    struct Measurement {
        bool Answered = false;
        /// Nothing when there is no file of exactly that name.
        std::optional<std::int64_t> Size;
    };
    Measurement MeasureTarget();
    /// Of a name that listings may leave out, only SIZE tells.
    bool MayBeUnlisted() const { return FolderIndex::MayLeaveOut(RemoteName); }

    /// The size of what earlier tries have left, if it is surely the beginning of the local file.
    std::optional<std::int64_t> OwnStump();
    /// The same, of a target that has been measured.
    std::optional<std::int64_t> OwnStump(std::optional<std::int64_t> size) const;
    /// Whether a target of that size may still be the file that was there before the first try.
    bool MayBeOlderFile(std::optional<std::int64_t> size) const;

    /// What earlier tries sent was read from another version of the file than there is now.
    bool SentOtherVersion() const { return Sent && Sent->Version != LocalFileVersion(LocalPath); }

    void LogStep(const char* verb);

    Session& Link;
    Batch& Run;
    UploadFolders& Folders;
    ExistsJudge& Judge;
    const std::string FolderKey;
    const std::string LocalPath;
    const std::string RemoteName;

    Plan Chosen = Plan::Undecided;
    /// The file as this try found it, and its size; 0 where it cannot be measured.
    FileVersion Measured;
    std::int64_t BytesTotal = 0;
    /// The file that was there before the first try.
    std::optional<FolderIndex::Item> Older;

    /// From where and up to where the file has been sent, and its state then. Nothing while the target is untouched.
    struct SentPart {
        /// 0, or the size of the user's start of the file that the bytes were appended to.
        std::int64_t From;
        std::int64_t End;
        FileVersion Version;
        bool ConnectionLost;
    };
    std::optional<SentPart> Sent;
    bool ServerAppends = true;
    std::int64_t MostAtTarget = 0;
};
