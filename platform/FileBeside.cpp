#include "platform/FileBeside.h"

#include "platform/FileCalls.h"
#include "platform/FileCopy.h"
#include "platform/Shell.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <random>
#include <system_error>

namespace {

// A part is named for its target: ".NAME.tessaro.part", or, where a writer or a file of the user's has that name
// already, ".NAME.tessaro-TAG.part".
constexpr std::string_view PartMark = ".tessaro";
constexpr std::string_view PartSuffix = ".part";
constexpr std::size_t TagSize = 6;

bool Exchange(const std::string& one, const std::string& other)
{
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

std::string RandomTag()
{
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device()()};
    std::string tag(TagSize, ' ');
    for (char& letter : tag)
        letter = letters[random() % letters.size()];
    return tag;
}

} // namespace

TFileBeside::TFileBeside(const std::string& target, std::string fallbackFolder, TFileRemover* remover)
    : Target(target), Fallback(std::move(fallbackFolder)), Remover(remover)
{
    // Only the target itself can lead elsewhere: a link among its folders leads to the same folder for the part too.
    if (const std::optional<std::string> linked = LinkTarget(target))
        Target = *linked;
}

TFileBeside::~TFileBeside()
{
    // A copy over the target that was stopped halfway leaves the part as the only whole new content, to finish it from.
    if (!Created.empty() && !Overwriting)
        Dispose();
}

const std::string& TFileBeside::Path()
{
    if (!Created.empty())
        return Created;
    // What will replace a private file is as private while it arrives.
    struct stat older = {};
    const bool hasOlder = stat(Target.c_str(), &older) == 0;
    if (!hasOlder && errno != ENOENT)
        FailWith(errno);
    // Also when it is immutable, or its file system read-only.
    if (hasOlder && faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
        FailWith(errno);
    if (hasOlder && !S_ISREG(older.st_mode))
        FailWith(S_ISDIR(older.st_mode) ? EISDIR : EINVAL);
    const mode_t mode = hasOlder ? older.st_mode & ACCESSPERMS : DEFFILEMODE;
    if (hasOlder)
        Older = IdentityAt(Target);
    try {
        Claim(Target.substr(0, Target.rfind('/') + 1), mode);
    } catch (const std::system_error& refusal) {
        const std::error_code code = refusal.code();
        if (Fallback.empty() || (code != std::errc::permission_denied && code != std::errc::operation_not_permitted &&
                                 code != std::errc::read_only_file_system))
            throw;
        try {
            CreatePrivateFolders(Fallback);
            Claim(Fallback, mode);
        } catch (const std::exception&) {
            throw refusal; // the reason that matters to the user is the target's folder
        }
        Away = true;
    }
    return Created;
}

void TFileBeside::Claim(const std::string& folder, mode_t mode)
{
    const std::string name = Target.substr(Target.rfind('/') + 1);
    // A dot in front; the mark, a dash, the tag and the suffix behind.
    const std::string stem = folder + '.' +
                             ShortenedName(name, NAME_MAX - 1 - PartMark.size() - 1 - TagSize - PartSuffix.size()) +
                             std::string(PartMark);
    const std::string own = stem + std::string(PartSuffix);
    // The older file of the last replacement of the same target may still be under that name.
    if (Remover)
        Remover->Settle(own);
    if (Create(own, mode))
        return;
    for (int tries = 0; tries < 100; ++tries)
        if (Create(stem + '-' + RandomTag() + std::string(PartSuffix), mode))
            return;
    FailWith(EEXIST);
}

bool TFileBeside::Create(const std::string& path, mode_t mode)
{
    TDescriptor file = OpenFile(path, O_RDWR | O_CREAT | O_EXCL, mode);
    if (!file && errno == EEXIST)
        return false;
    if (!file)
        FailWith(errno);
    // So that another instance of the program, which may know it from an earlier run, sees that it is being written.
    flock(file.Get(), LOCK_EX | LOCK_NB);
    // The older file too, which takes the part's name once the part is whole: noted with the part, it costs the
    // record no line of its own. It is the program's to remove only where it is under that name.
    if (Remover) {
        std::vector<FileIdentity> files;
        for (const std::optional<FileIdentity>& identity : {IdentityOf(file), Older})
            if (identity)
                files.push_back(*identity);
        Remover->Own(path, files);
    }
    File = std::move(file);
    Created = path;
    return true;
}

void TFileBeside::Dispose()
{
    if (Remover)
        Remover->Remove(Created, std::move(File));
    else
        unlink(Created.c_str());
}

void TFileBeside::TakePlace()
{
    if (!File)
        FailWith(ENOENT);
    struct stat older = {};
    if (lstat(Target.c_str(), &older) != 0) {
        if (errno != ENOENT)
            FailWith(errno);
        TakeEmptyPlace();
    } else if (!S_ISREG(older.st_mode)) {
        // A link, a folder or anything else that has taken the name since is nothing that was meant to be replaced.
        FailWith(S_ISDIR(older.st_mode) ? EISDIR : EEXIST);
    } else {
        // Only the file looked at is replaced, and nothing that takes its name meanwhile.
        const std::optional<FileIdentity> identity = IdentityAt(Target);
        if (!identity || identity->Device != older.st_dev || identity->Inode != older.st_ino)
            FailWith(EEXIST);
        if (Away || !TakeOver(older) || !Replace(*identity))
            WriteOver(*identity);
    }
    Created.clear();
    File.Reset();
}

void TFileBeside::TakeEmptyPlace()
{
    // The part's folder is not the target's, so it cannot take the name.
    if (Away)
        FailWith(ENOENT);
    if (renameat2(AT_FDCWD, Created.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system that cannot refuse to replace renames as any other program would.
        if (errno != EINVAL || rename(Created.c_str(), Target.c_str()) != 0)
            FailWith(errno);
    }
    // Nothing of ours is left under the part's name, which another writer may take.
    if (Remover)
        Remover->Forget(Created);
}

bool TFileBeside::TakeOver(const struct stat& older)
{
    struct stat part = {};
    if (fstat(File.Get(), &part) != 0)
        FailWith(errno);
    // The owner before the mode, since a new owner clears some of its bits, and the access list after the mode,
    // which it sets again. A file with other names keeps them only where its content is written over.
    const bool sameOwner = part.st_uid == older.st_uid && part.st_gid == older.st_gid;
    if (older.st_nlink > 1 || (!sameOwner && fchown(File.Get(), older.st_uid, older.st_gid) != 0))
        return false;
    if (!sameOwner || (part.st_mode & ACCESSPERMS) != (older.st_mode & ACCESSPERMS))
        fchmod(File.Get(), older.st_mode & ACCESSPERMS);
    return CopyAttributes(Target, File);
}

bool TFileBeside::Replace(const FileIdentity& older)
{
    // No sync: what a kill of the program leaves is in the kernel's hands already. Only a crash of the system itself
    // may lose what was written last, as with every other write of the program.
    //
    // An exchange of the two names is as atomic as a rename over the older file, and spares the file system the flush
    // of the new content that such a rename costs. The older file is then the program's own under the part's name: it
    // is removed soon after, or after a kill when the program next starts.
    if (Remover && older != Older)
        Remover->Own(Created, {older});
    if (Exchange(Created, Target)) {
        Ended();
        // Removing the older file takes a file system longer than writing the new one.
        if (Remover)
            Remover->RemoveLater(Created, older);
        else
            unlink(Created.c_str());
        return true;
    }
    // Where the file system cannot exchange, a rename replaces the older file, which must still be the one under the
    // name. Where the folder lets nobody but a file's owner replace it, its content is written over instead.
    if (IdentityAt(Target) != older)
        FailWith(EEXIST);
    if (rename(Created.c_str(), Target.c_str()) != 0)
        return false;
    Ended();
    if (Remover)
        Remover->Forget(Created);
    return true;
}

void TFileBeside::WriteOver(const FileIdentity& older)
{
    const TDescriptor target = OpenFile(Target, O_WRONLY | O_NOFOLLOW);
    if (!target)
        FailWith(errno);
    if (IdentityOf(target) != older)
        FailWith(EEXIST);
    // From the first byte written over the target until the last, the part is the only whole new content: it stays,
    // recorded, and is finished from where a kill or a write error stops the copy. Its owner must be able to read it
    // then, also where the target may only be written.
    struct stat part = {};
    if (fstat(File.Get(), &part) == 0 && !(part.st_mode & S_IRUSR))
        fchmod(File.Get(), (part.st_mode & ACCESSPERMS) | S_IRUSR);
    try {
        CopyOver(File, target, [this](const TDescriptor& written) {
            if (Remover && Overwriting)
                Remover->Wrote(Created, written);
            else if (Remover)
                Remover->Overwriting(Created, File, Target, written);
            Overwriting = true;
        });
    } catch (const std::system_error&) {
        // What the failure left is the copy's own doing, for a later call or start to go on from.
        if (Remover && Overwriting)
            Remover->Wrote(Created, target);
        throw;
    }
    Ended();
    Dispose();
}

void TFileBeside::Ended()
{
    // The copy that an earlier call began over the target ends where the part takes the target's place after all.
    if (Overwriting && Remover)
        Remover->Overwritten(Created);
    Overwriting = false;
}
