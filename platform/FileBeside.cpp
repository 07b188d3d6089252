#include "platform/FileBeside.h"

#include "platform/FileCalls.h"
#include "platform/FileCopy.h"
#include "platform/Shell.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>

namespace {

bool Exchange(const std::string& one, const std::string& other)
{
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

// A name of at most so many bytes, cut where no UTF-8 character is split.
std::string Shortened(std::string name, std::size_t size)
{
    if (name.size() > size) {
        while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80)
            --size;
        name.resize(size);
    }
    return name;
}

std::string RandomTag()
{
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device()()};
    std::string tag(6, ' ');
    for (char& letter : tag)
        letter = letters[random() % letters.size()];
    return tag;
}

} // namespace

// A part is named for its target: ".NAME.tessaro.part", or, while another writer holds that name,
// ".NAME.tessaro-TAG.part".
constexpr std::string_view PartMark = ".tessaro";
constexpr std::string_view PartSuffix = ".part";

TFileBeside::TFileBeside(const std::string& target, std::string fallbackFolder, TFileRemover* remover)
    : Target(target), Fallback(std::move(fallbackFolder)), Remover(remover)
{
    // Only the target itself can lead elsewhere: a link among its folders leads to the same folder for the part too.
    struct stat status = {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return;
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(target.c_str(), nullptr), &free);
    if (resolved)
        Target = resolved.get();
}

TFileBeside::~TFileBeside()
{
    if (!Created.empty())
        unlink(Created.c_str());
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
    const std::string stem =
        folder + '.' + Shortened(name, NAME_MAX - 1 - PartMark.size() - 7 - PartSuffix.size()) + std::string(PartMark);
    const std::string own = stem + std::string(PartSuffix);
    if (Remover)
        Remover->Settle(own);
    if (Create(own, mode) || (RemoveIfAbandoned(own) && Create(own, mode)))
        return;
    for (int tries = 0; tries < 100; ++tries)
        if (Create(stem + '-' + RandomTag() + std::string(PartSuffix), mode))
            return;
    FailWith(EEXIST);
}

// Between its creation and the lock, another writer may have taken it for a killed writer's part and removed it.
bool TFileBeside::Create(const std::string& path, mode_t mode)
{
    for (;;) {
        TDescriptor file = OpenFile(path, O_RDWR | O_CREAT | O_EXCL, mode);
        if (!file && errno == EEXIST)
            return false;
        if (!file)
            FailWith(errno);
        struct stat status = {};
        // Where there are no locks, nobody removes a part either.
        if (TEMP_FAILURE_RETRY(flock(file.Get(), LOCK_EX)) != 0 ||
            (fstat(file.Get(), &status) == 0 && status.st_nlink > 0)) {
            File = std::move(file);
            Created = path;
            return true;
        }
    }
}

void TFileBeside::TakePlace()
{
    if (!File)
        FailWith(ENOENT);
    struct stat older = {};
    const bool hasOlder = stat(Target.c_str(), &older) == 0 && S_ISREG(older.st_mode);
    struct stat part = {};
    if (fstat(File.Get(), &part) != 0)
        FailWith(errno);
    // The owner before the mode, since a new owner clears some of its bits, and the access list after the mode,
    // which it sets again.
    const bool sameOwner = part.st_uid == older.st_uid && part.st_gid == older.st_gid;
    bool inPlace =
        Away ||
        (hasOlder && ((!sameOwner && fchown(File.Get(), older.st_uid, older.st_gid) != 0) || older.st_nlink > 1));
    if (hasOlder && !inPlace) {
        if (!sameOwner || (part.st_mode & ACCESSPERMS) != (older.st_mode & ACCESSPERMS))
            fchmod(File.Get(), older.st_mode & ACCESSPERMS);
        inPlace = !CopyAttributes(Target, File);
    }
    // No sync: what a kill of the program leaves is in the kernel's hands already. Only a crash of the system itself
    // may lose what was written last, as with every other write of the program.
    //
    // An exchange of the two names is as atomic as a rename over the older file, and spares the file system the flush
    // of the new content that such a rename costs. The older file is removed under the part's name afterwards, or,
    // after a kill, by the next writer of the target as a killed writer's part.
    if (!inPlace && hasOlder && Exchange(Created, Target)) {
        // Giving back the older file's blocks takes a file system longer than writing the new one.
        if (Remover)
            Remover->Remove(Created);
        else
            unlink(Created.c_str());
    } else if (inPlace || rename(Created.c_str(), Target.c_str()) != 0) {
        // Also where the folder lets nobody but a file's owner replace it.
        if (!hasOlder)
            FailWith(inPlace ? ENOENT : errno);
        CopyOver(File, Target);
        unlink(Created.c_str());
    }
    // After a plain rename, nothing of ours is left under the part's name, which another writer may have taken.
    Created.clear();
    File.Reset();
}
