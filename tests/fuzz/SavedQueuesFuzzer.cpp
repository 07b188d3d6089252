#include "core/SavedQueues.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/support/Files.h"

// Whatever the file holds, a queue can be saved into it and deleted again without harm to the others.
void Fuzz(const std::string& input)
{
    PutFile(DataFolder() + "Queue.dat", input);
    const SavedQueues before = SavedQueues::Read();
    std::vector<std::string> names = before.Names();

    const std::vector entries = {QueueEntry::ForPath("/site/a.html", "\\"), QueueEntry::ForPath("/b", "\\x\\")};
    SavedQueues changed = before;
    const std::string added = changed.Add(names.empty() ? "new" : Trim(names.front()), entries);
    changed.Write();

    SavedQueues after = SavedQueues::Read();
    REQUIRE(after.Entries(added) == entries);
    REQUIRE(after.Names().back() == added);
    for (const std::string& name : names)
        REQUIRE(before.Entries(name) && after.Entries(name) == before.Entries(name));

    after.Remove(added);
    REQUIRE(!after.Entries(added));
    REQUIRE(after.Names() == names);
}
