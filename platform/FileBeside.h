#pragma once

#include "platform/Descriptor.h"
#include "platform/FileRemover.h"

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

/// A file that grows beside another, the target, and takes its place only once it is whole, so that until then (a
/// failure, a cancel or a kill of the program included) the target stays as it was. It is hidden in the target's own
/// folder, or in the fallback folder where that folder takes no new file, and named for the target; it takes nothing
/// of the user's. The remover, where there is one, knows it as the program's own, and the next run's remover takes
/// away what a kill of this one leaves.
class TFileBeside
{
public:
    /// A target that is a link is replaced where the link leads, as writing to it would have done.
    /// The remover, where there is one, takes the older file away once the new one has taken its place.
    TFileBeside(const std::string& target, std::string fallbackFolder = {}, TFileRemover* remover = nullptr);
    /// Removes the file unless it has taken the target's place, or its copy over the target has begun and not ended:
    /// it is then left, and the remover finishes the copy from it.
    ~TFileBeside();
    TFileBeside(const TFileBeside&) = delete;
    TFileBeside& operator=(const TFileBeside&) = delete;

    /// Creates the file, empty and with the target's permissions, on the first call. Throws std::system_error, also
    /// when the target is there and could not be written to, since the user has then kept it from being replaced.
    const std::string& Path();
    /// Of the file that Path() has created, until it takes the target's place.
    std::optional<FileIdentity> Identity() const { return IdentityOf(File); }

    /// Gives the file the target's owner, permissions and extended attributes (its ACL among them) and puts it in the
    /// target's place: it exchanges names with the older file, which then goes to the remover, or is renamed where
    /// there is none or the file system cannot exchange. A target that this would cost its owner, its other names or
    /// its attributes, or that its folder lets nobody else replace, has its content written over instead, once the
    /// room for the new content has been taken, so that a full disk leaves it as it was. Only the file that is under
    /// the target's name when this is called is replaced: one that takes the name meanwhile, and anything but a file,
    /// fails with EEXIST. Throws std::system_error; where that stops the copy halfway, a later call or the remover's
    /// next start finishes it.
    void TakePlace();

private:
    /// Creates and locks the file of that name. False when the name is taken.
    bool Create(const std::string& path, mode_t mode);
    void Claim(const std::string& folder, mode_t mode);
    /// Removes the file.
    void Dispose();
    /// Where no file is under the target's name: renames the part to it, unless a file takes it meanwhile.
    void TakeEmptyPlace();
    /// Gives the part the older file's owner, permissions and attributes. False where the older file is to keep them
    /// itself, or its other names: its content is to be written over.
    bool TakeOver(const struct stat& older);
    /// Puts the part in the older file's place by name. False where the folder does not let it.
    bool Replace(const FileIdentity& older);
    /// Writes the part's content over the older file's.
    void WriteOver(const FileIdentity& older);
    /// The part has taken the target's place, by name or content.
    void Ended();

    std::string Target;
    std::string Fallback;
    TFileRemover* Remover;
    /// Of the target when the file was created.
    std::optional<FileIdentity> Older;
    std::string Created;
    TDescriptor File;
    /// In the fallback folder, from where it can only be written over the target.
    bool Away = false;
    /// Its content is being written over the target, which is part new and part old until that ends.
    bool Overwriting = false;
};
