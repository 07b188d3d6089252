/*
 * Groups the items of one folder under their lower-case names, so that a lookup can fall back from
 * the exact name to one in other letter case. A listing replaces everything, while single stores
 * and removals adjust it afterwards. No group stays empty, and Find() relies on that.
 */
#include "core/FolderIndex.h"

#include "platform/Bytes.h"

void FolderIndex::TakeListing(const RemoteEntries& rows, bool complete)
{
    Complete = complete;
    ByLowerCaseName.clear();
    for (const RemoteEntry& row : rows) {
        // "a -> b" is kept as "a"; without an arrow, find() gives npos and the whole name stays.
        if (row.Attributes.starts_with('l'))
            Put({row.Name.substr(0, row.Name.find(" -> ")), std::nullopt, false}); // the size listed is the link's own
        else if (!row.IsParent())
            Put({row.Name, row.Size(), row.IsFolder()});
    }
}

void FolderIndex::NoteStored(const std::string& name, std::int64_t size)
{
    Put({name, size, false});
}

void FolderIndex::NoteRemoved(const std::string& name)
{
    const auto alike = ByLowerCaseName.find(LowerCase(name));
    if (alike == ByLowerCaseName.end())
        return;
    std::erase_if(alike->second, [&](const Item& item) { return item.Name == name; });
    if (alike->second.empty()) // Find() takes any name that is left
        ByLowerCaseName.erase(alike);
}

// The pointer leads into the index itself, so use it before the index changes again.
const FolderIndex::Item* FolderIndex::Find(const std::string& name) const
{
    const auto alike = ByLowerCaseName.find(LowerCase(name));
    if (alike == ByLowerCaseName.end())
        return nullptr;
    const auto exact = std::ranges::find(alike->second, name, &Item::Name);
    return exact == alike->second.end() ? &alike->second.front() : &*exact;
}

void FolderIndex::Put(Item item)
{
    std::vector<Item>& alike = ByLowerCaseName[LowerCase(item.Name)];
    // An item of exactly the same name is replaced, so storing "a" twice leaves one entry with the
    // newer size, while "A" stays beside it.
    std::erase_if(alike, [&](const Item& other) { return other.Name == item.Name; });
    alike.push_back(std::move(item));
}
