#pragma once

#include "core/UploadQueue.h"

/// The lines of "Queue.dat": named sections of two lines per entry. A stored name is padded with blanks, and is
/// used with them everywhere.
class SavedQueues
{
public:
    explicit SavedQueues(std::vector<std::string> lines) : Lines(std::move(lines)) {}

    /// A missing file holds no queues. Throws for one that cannot be read, so that nobody writes over it.
    static SavedQueues Read();
    void Write() const;

    /// Of the sections that have both their markers.
    std::vector<std::string> Names() const;

    /// Nothing when no section starts with that name.
    std::optional<std::vector<QueueEntry>> Entries(const std::string& storedName) const;

    /// Returns the stored name, which a counter has made unique.
    std::string Add(const std::string& name, const std::vector<QueueEntry>& entries);

    /// Removes the markers; the entry lines stay, outside any section.
    void Remove(const std::string& storedName);

private:
    std::string UniqueName(const std::string& name) const;

    std::vector<std::string> Lines;
};
