#pragma once

#include <string>
#include <vector>

struct StoredConnection {
    std::string Name;
    std::string Address;
    std::string Folder = "/";
    std::string User;
    /// Empty when none is stored.
    std::string ScrambledPassword;
    std::string Port = "21";

    bool operator==(const StoredConnection&) const = default;
};

using ConnectionList = std::vector<StoredConnection>;

ConnectionList LoadConnections();

/// Replaces the stored list in one step.
void SaveConnections(const ConnectionList& connections);

/// `kind` is the header's " - CONNECTIONFILE" in the language of the moment.
void WriteConnectionFile(const std::string& path, const std::string& kind, const ConnectionList& connections);

struct ConnectionFile {
    /// The complete blocks before any damage.
    ConnectionList Connections;
    /// False when the file is damaged or cannot be read.
    bool Intact = true;
};

ConnectionFile ReadConnectionFile(const std::string& path);
