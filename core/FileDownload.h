#pragma once

#include "core/Batch.h"
#include "core/ExistsJudge.h"
#include "core/FtpCommands.h"
#include "platform/FileBeside.h"
#include "platform/FileStream.h"

/// One file of the current remote folder on its way to the disk, over as many tries as it takes. The exists rule is
/// applied once to the file at the target; what a later try finds there is this download's own work, to be
/// completed, only where it is that file or the one that the download created. Another file that has taken the name
/// meanwhile stays as it is, and is judged by the exists rule as though it had been there from the start.
///
/// Whatever moment the program stops at, the target holds the older file as it was, the user's start of the file
/// as it was or grown by the server's true next bytes, or the server's file; never a mixture. So nothing is written
/// that is not known to be the server's own bytes at their own place: a transfer from byte 0, or a resume whose bytes
/// sent again have shown that the server began where it was asked to.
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

    /// After a failure: whether more of the file is vouched for than ever before.
    bool GotFurther();

private:
    enum class Plan { Undecided, Fetch, Overwrite, Append };

    /// What the server has shown of its offsets for this file.
    enum class Offsets { Untried, Kept, Refused, Untrusted };

    /// All that the download knows of the file that the bytes go to: the target, or the part beside it. Each try's
    /// plan follows from it. After every try that file holds exactly `Vouched` bytes.
    struct Record {
        /// The file at the target that all of this is about: the older file that the replace rule lets the download
        /// replace, the user's start that the append rule lets it complete, or the file that it created where there
        /// was none; nothing while the target holds no file. Nothing is written into, cut or vouched for at the
        /// target while it holds any other.
        std::optional<FileIdentity> AtTarget{};
        /// Under the append rule, the size of the user's own start of the file, which stays as it is until the
        /// whole file is there; 0 otherwise.
        std::int64_t UsersStart = 0;
        /// How much of the file is the server's file byte for byte, or, at the user's start, the user's own.
        std::int64_t Vouched = 0;
        /// The remote size when that was vouched for. Bytes of a remote file that has changed since are void.
        std::optional<std::int64_t> OfTotal{};
        std::int64_t MostVouched = 0;
        Offsets Server = Offsets::Untried;
        /// How many bytes a resume asks to have sent again. Shrinks for a server that breaks off before the end of
        /// them, so that the next try brings new ones.
        std::int64_t Overlap = 4096;
        /// The file is whole beside the target, and only its placing is left.
        bool Whole = false;
        /// The user's start turned out to be no start of the server's file.
        bool NotItsStart = false;
    };

    /// Whether the target holds the file that the record is about.
    bool HoldsItsFile() const { return IdentityThrough(LocalPath) == Known.AtTarget; }
    /// Forgets what the download knew of the target, so that it is decided again.
    Attempt Reconsider();
    /// Nothing where no resume can be proven: the file then comes from byte 0.
    std::optional<std::int64_t> ProvenResumeOffset() const;
    void ForgetBytesOfAnotherVersion();
    Attempt Receive(std::optional<std::int64_t> from);
    void Weigh(std::optional<std::int64_t> from, std::int64_t held, const TransferResult& result);
    bool HasExpectedSize(bool resumed);
    Attempt Complete();

    Session& Link;
    Batch& Run;
    const std::string RemoteName;
    const std::string LocalPath;

    Plan Chosen = Plan::Undecided;
    Record Known;
    /// Of a download that replaces a file, or, under the append rule, that fetches the file whole: it grows beside
    /// the target, which stays as it is until this one is whole.
    std::optional<TFileBeside> Replacement;
    /// The target, or the file beside it.
    std::string Into = LocalPath;
    std::optional<std::int64_t> BytesTotal;
    /// The size comes from SIZE, not from a listing that may be old.
    bool SizeIsFresh = false;
};
