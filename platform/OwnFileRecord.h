#pragma once

#include "platform/Descriptor.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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

/// What a file's content and metadata are at a moment: its size and its change time. Every write into the file, and
/// every change of its metadata, moves the change time on, and unlike the modification time nobody can set it back.
struct FileState {
    std::int64_t Size = 0;
    std::int64_t ChangedSeconds = 0;
    std::uint32_t ChangedNanoseconds = 0;

    auto operator<=>(const FileState&) const = default;
};

std::optional<FileState> StateOf(const TDescriptor& file);

/// Whether the folder that holds the path can be reached now, on the device that it was on: not that of a drive that
/// is not mounted yet, whose empty mount point is on another device, or of a folder that has been moved away.
bool FolderIsThere(const std::string& path, std::uint64_t device);

/// The record of the program's own files could not be written. Its reason is the record's, not that of the file that
/// was to be written.
class RecordFault : public std::system_error
{
public:
    RecordFault(int error, const std::string& record);
};

/// The program's own files under names that a user's file may have too, each by its identity, so that a user's file
/// of such a name is never taken for one of them. It is kept in a file, one line for each change, so that a later run
/// can take away what a kill of this one leaves. A record that is lost or torn only leaves such files behind.
///
/// It also holds the copies over other files that have begun and not yet ended: of a part, which stays under its path
/// until its copy is done, over a target. A kill in the middle leaves the target part new and part old, and the part
/// its only whole new content.
///
/// An instance of the program that shares the file learns nothing of this one's files after it has read it, and loses
/// what it adds meanwhile when this one rewrites the file. So the file is rewritten, or removed, only by an instance
/// that holds the record's lock and has read the whole file: one that cannot be sure of either only adds lines to it.
class OwnFileRecord
{
public:
    using Files = std::map<std::string, std::vector<FileIdentity>>;
    struct Copy {
        FileIdentity Part;
        std::string Target;
        FileIdentity TargetFile;
        /// The target as the copy last left it: where it is not so any more, something else has written into it
        /// since, or the copy was stopped before its last piece was noted.
        std::optional<FileState> Left;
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
    /// To be called before the first byte is written over the target, with the target as it is then. The part is no
    /// file to be removed from then on, but the source of the copy. Throws RecordFault where that cannot be written
    /// down.
    void BeginCopy(const std::string& part, const Copy& copy);
    /// The copy from the part has left its target so, as the next piece is about to be written. False where that
    /// could not be written down: the record then holds an earlier state, which leaves the target to be judged changed.
    bool Wrote(const std::string& part, const FileState& target);
    /// The copy from the part is done, or is not to be done: the part is one of the files to be removed again.
    void EndCopy(const std::string& part);
    /// The copy from the part is given up, and the part left where it is, for the user to take.
    void DropCopy(const std::string& part);
    /// Rewrites the file with one line for each entry, or removes it when there is none. Where it cannot be rewritten
    /// it stays as it was, with the lines since added to it.
    void Compact();

    /// Whether no other instance of the program can be using the record's file.
    bool IsSole() const { return Sole; }

    const Files& Entries() const { return Recorded; }
    const Copies& Unfinished() const { return Copying; }

private:
    void TakeLock();
    void Read();
    void ReadCopy(std::string_view line);
    void ReadState(std::string_view line);
    /// False where the lines could not be written to the file.
    bool Append(const std::string& lines);
    /// Adds what is unwritten and the lines to the file as it is.
    bool Write(const std::string& lines);

    const std::string Path;
    Files Recorded;
    Copies Copying;
    TDescriptor Lock;
    /// This instance holds the lock.
    bool Sole = false;
    /// The file was read whole, or was not there: what this instance holds is all there is to the record.
    bool Whole = true;
    TDescriptor Log;
    /// Clearings are written with the next addition, or when the record is compacted: one that a kill loses leaves an
    /// entry for a path that no longer holds its file, which the next reading drops.
    std::string Unwritten;
    /// The file ends in a torn line.
    bool Torn = false;
    std::size_t LinesSinceCompacted = 0;
};
