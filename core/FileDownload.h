#pragma once

#include "core/Batch.h"
#include "core/ExistsJudge.h"
#include "core/FtpCommands.h"
#include "platform/FileBeside.h"
#include "platform/FileStream.h"

#include <variant>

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

    /// After a failure: whether that try has vouched for more of the server's file than any try before, so that it is
    /// not to count. Never where only the file's placing is left or nothing more can be built, nor for more bytes
    /// than the file is known to have; with no size known, any new byte counts.
    bool GotFurther();

private:
    /// What the server has shown of its offsets for this file.
    enum class Offsets { Untried, Kept, Refused, Untrusted };

    struct RemoteSize {
        std::int64_t Bytes = 0;
        /// From SIZE, not from a listing that may be old.
        bool Fresh = false;
    };

    /// The file that grows beside the target, which stays as it is until this one is whole.
    struct Part {
        /// Creates the file. Throws std::system_error.
        Part(const std::string& target, TFileRemover& remover);
        TFileBeside File;
        const std::string Path;
        /// All of the server's file is there, and only its placing is left.
        bool Whole = false;
    };

    // The plans, one for each way in which the download meets the target, each with the file at the target that it
    // is about. Nothing is written into, cut or vouched for at the target while it holds any other.

    /// There was no file: the download writes its own at the target.
    struct Fetch {
        /// Once it is there.
        std::optional<FileIdentity> Created;
    };
    /// The replace rule: the older file stays as it is until the new one, whole beside it, takes its place.
    struct Overwrite {
        explicit Overwrite(const FileIdentity& older) : Older(older) {}
        FileIdentity Older;
        std::optional<Part> Beside;
    };
    /// The append rule: the user's start is grown at its end where the server shows that it begins there, and is
    /// otherwise replaced by a whole file from beside it, only where that begins with all of the user's file.
    struct Append {
        Append(const FileIdentity& usersFile, std::int64_t usersStart) : UsersFile(usersFile), UsersStart(usersStart) {}
        FileIdentity UsersFile;
        /// Its size as the user left it, which the download never cuts into.
        std::int64_t UsersStart;
        std::optional<Part> Beside;
    };
    /// The user's start turned out to be no start of the server's file, and stays as it is.
    struct NotItsStart {
        explicit NotItsStart(const FileIdentity& usersFile) : UsersFile(usersFile) {}
        FileIdentity UsersFile;
    };
    using Plan = std::variant<std::monostate, Fetch, Overwrite, Append, NotItsStart>;

    /// All that decides a try. After every try, the file that the bytes go to (`Into`) holds exactly `Vouched` bytes,
    /// or more where cutting it failed; under the replace rule nothing is vouched for before its part is made.
    struct Record {
        Plan Chosen;
        /// How much of that file is the server's file byte for byte, or, at the user's start, the user's own.
        std::int64_t Vouched = 0;
        /// The file holds more than `Vouched` bytes, since cutting them off failed: nothing is tried before they are.
        bool CutOwed = false;
        /// The remote size when that was vouched for. Bytes of a remote file that has changed since are void.
        std::optional<std::int64_t> OfTotal{};
        std::optional<RemoteSize> Total{};
        /// The most that any try has vouched for, beyond which a try gets further.
        std::int64_t MostVouched = 0;
        Offsets Server = Offsets::Untried;
        /// How many bytes a resume asks to have sent again. Shrinks for a server that breaks off before the end of
        /// them, so that the next try brings new ones.
        std::int64_t Overlap = 4096;
    };

    std::optional<std::int64_t> TotalBytes() const;
    /// The file that the plan is about, where the target is to hold it.
    std::optional<FileIdentity> AtTarget() const;
    /// Whether the target holds the file that the record is about.
    bool HoldsItsFile() const { return IdentityThrough(LocalPath) == AtTarget(); }
    /// Nothing under a plan without a part.
    std::optional<Part>* PartSlot();
    const std::optional<Part>* PartSlot() const;
    /// Nothing under a plan without a part, or before it is made.
    Part* Beside() { return PartSlot() && *PartSlot() ? &**PartSlot() : nullptr; }
    const Part* Beside() const { return PartSlot() && *PartSlot() ? &**PartSlot() : nullptr; }
    /// The part beside the target, or the target.
    const std::string& Into() const { return Beside() ? Beside()->Path : LocalPath; }

    /// Forgets what the download knew of the target, so that it is decided again.
    Attempt Reconsider();
    /// Vouches for no more bytes than the file holds.
    void KeepToWhatIsThere();
    /// Nothing where no resume can be proven: the file then comes from byte 0.
    std::optional<std::int64_t> ProvenResumeOffset() const;
    Attempt ForgetBytesOfAnotherVersion();
    /// Leaves the file with its first bytes only, which are all that is vouched for.
    Attempt CutTo(std::int64_t size);
    Attempt Receive(std::optional<std::int64_t> from);
    /// Says what the try does to the file at the target.
    void LogStep(bool resumes);
    void Weigh(std::optional<std::int64_t> from, std::int64_t held, const TransferResult& result);
    bool HasExpectedSize(bool resumed);
    Attempt Complete();
    /// Nothing where the batch stops or the user's file changes while they are compared.
    std::optional<bool> BeginsWithUsersFile(const std::string& part);

    Session& Link;
    Batch& Run;
    const std::string RemoteName;
    const std::string LocalPath;
    Record Known;
};
