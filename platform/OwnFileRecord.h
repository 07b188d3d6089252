#pragma once

#include "platform/Descriptor.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What tells a file from every other: its device and inode, and its birth time where the file system keeps one,
/// since the number of a removed file's inode is given to a later file.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t BornSeconds = 0;
    std::uint32_t BornNanoseconds = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

/// Of a regular file only. A link at the path is not followed.
std::optional<FileIdentity> IdentityOf(const TDescriptor& file);
std::optional<FileIdentity> IdentityAt(const std::string& path);
/// Of the regular file that the path leads to, through links, as opening it would.
std::optional<FileIdentity> IdentityThrough(const std::string& path);

/// Whether the folder that holds the path can be reached now: not that of a drive that is not mounted yet, or of a
/// folder that has been moved away.
bool FolderIsThere(const std::string& path);

/// The program's own files under names that a user's file may have too, each by its identity, so that a user's file
/// of such a name is never taken for one of them. It is kept in a file, one line for each change, so that a later run
/// can take away what a kill of this one leaves. A record that is lost or torn only leaves such files behind.
///
/// It also holds the copies over other files that have begun and not yet ended: of a part, which stays under its path
/// until its copy is done, over a target. A kill in the middle leaves the target part new and part old, and the part
/// its only whole new content.
///
/// An instance of the program that shares the file learns nothing of this one's files after it has read it, and loses
/// what it adds meanwhile when this one rewrites the file; both only leave files behind.
class OwnFileRecord
{
public:
    using Files = std::map<std::string, std::vector<FileIdentity>>;
    struct Copy {
        FileIdentity Part;
        std::string Target;
        FileIdentity TargetFile;
    };
    /// By the part's path.
    using Copies = std::map<std::string, Copy>;

    /// Without a path, the record lasts as long as the object. What it reads of earlier runs is only what is still
    /// where they put it.
    explicit OwnFileRecord(std::string path = {});
    ~OwnFileRecord();
    OwnFileRecord(const OwnFileRecord&) = delete;
    OwnFileRecord& operator=(const OwnFileRecord&) = delete;

    /// To be called before the moment from which a kill would leave such a file at the path.
    void Add(const std::string& path, const std::vector<FileIdentity>& files);
    /// That file is not under the path any more.
    void Clear(const std::string& path, const FileIdentity& file);
    /// Of the files under the path, only that one, if any, is still there.
    void KeepOnly(const std::string& path, const std::optional<FileIdentity>& only);
    /// To be called before the first byte is written over the target. The part is no file to be removed from then on,
    /// but the source of the copy. Throws std::system_error where that cannot be written down.
    void BeginCopy(const std::string& part, const Copy& copy);
    /// The copy from the part is done, or is not to be done: the part is one of the files to be removed again.
    void EndCopy(const std::string& part);
    /// Rewrites the file with one line for each entry, or removes it when there is none.
    void Compact();

    const Files& Entries() const { return Recorded; }
    const Copies& Unfinished() const { return Copying; }

private:
    void Read();
    void ReadCopy(std::string_view line);
    /// False where the lines could not be written to the file.
    bool Append(const std::string& lines);

    const std::string Path;
    Files Recorded;
    Copies Copying;
    TDescriptor Log;
    /// Clearings are written with the next addition, or when the record is compacted: one that a kill loses leaves an
    /// entry for a path that no longer holds its file, which the next reading drops.
    std::string Unwritten;
    std::size_t LinesSinceCompacted = 0;
};
