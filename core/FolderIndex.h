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

    /// False while the server has never listed the folder.
    bool IsListed() const { return Listed; }

    void TakeListing(const RemoteEntries& rows);
    void NoteStored(const std::string& name, std::int64_t size);

    /// The item of exactly that name, else one that differs only in letter case, else null.
    const Item* Find(const std::string& name) const;

private:
    void Put(Item item);

    bool Listed = false;
    std::unordered_map<std::string, std::vector<Item>> ByLowerCaseName;
};
