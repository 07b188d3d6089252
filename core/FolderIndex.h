#pragma once

#include "core/RemoteList.h"

#include <unordered_map>

/// The names in one remote folder as an upload knows them: the last listing, and what it has stored since.
class FolderIndex
{
public:
    struct Item {
        std::string Name;
        std::optional<std::int64_t> Size;
        bool IsFolder = false;
    };

    /// False while the server has not listed all of the folder, so that a name may exist without being known.
    bool IsComplete() const { return Complete; }
    /// Whether a listing may leave an entry of that name out although it lists all the others: many servers leave dot
    /// files and folders out.
    static bool MayLeaveOut(const std::string& name) { return name.starts_with('.'); }

    void TakeListing(const RemoteEntries& rows, bool complete);
    void NoteStored(const std::string& name, std::int64_t size);
    void NoteRemoved(const std::string& name);

    /// The item of exactly that name, else one that differs only in letter case, else null.
    const Item* Find(const std::string& name) const;

private:
    void Put(Item item);

    bool Complete = false;
    std::unordered_map<std::string, std::vector<Item>> ByLowerCaseName;
};
