#pragma once

#include "platform/Descriptor.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

/// The program's own files under names that a user's file may have too, each by its identity, so that a user's file
/// of such a name is never taken for one of them. It is kept in a file, one line for each change, so that a later run
/// can take away what a kill of this one leaves. A record that is lost or torn only leaves such files behind.
///
/// An instance of the program that shares the file learns nothing of this one's files after it has read it, and loses
/// what it adds meanwhile when this one rewrites the file; both only leave files behind.
class OwnFileRecord
{
public:
    using Files = std::map<std::string, std::vector<FileIdentity>>;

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
    /// Rewrites the file with one line for each entry, or removes it when there is none.
    void Compact();

    const Files& Entries() const { return Recorded; }

private:
    void Read();
    void Append(const std::string& lines);

    const std::string Path;
    Files Recorded;
    TDescriptor Log;
    /// Clearings are written with the next addition, or when the record is compacted: one that a kill loses leaves an
    /// entry for a path that no longer holds its file, which the next reading drops.
    std::string Unwritten;
    std::size_t LinesSinceCompacted = 0;
};
