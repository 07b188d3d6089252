/*
 * Keeps the stored connections in the registry and carries them to and from export files. The
 * table Fields drives loading, saving, writing and reading alike, so its order fixes both the
 * letters of the registry values and the order of lines in a file. In a file, a separator line
 * closes each connection and lets the reader notice damage.
 */
#include "core/Connections.h"

#include "core/ExportFile.h"
#include "platform/Registry.h"

#include <array>
#include <stdexcept>

namespace {

constexpr char ConnectionsKey[] = "Software\\Kalvaro\\Tessaro\\Connections";
constexpr char Separator[] = "----------------------------";

/// In the order of the stored values' letters and of the file's lines.
constexpr std::array Fields = {&StoredConnection::Name, &StoredConnection::Address,           &StoredConnection::Folder,
                               &StoredConnection::User, &StoredConnection::ScrambledPassword, &StoredConnection::Port};

// Row 2 with field 1, the address, gives "2B".
std::string ValueName(std::size_t row, std::size_t field)
{
    return std::to_string(row) + static_cast<char>('A' + field);
}

} // namespace

ConnectionList LoadConnections()
{
    TRegistry::Values values = TRegistry(ConnectionsKey).ReadAll();
    ConnectionList connections;
    // Rows must be numbered without a gap: loading ends at the first row that has no "A" value. A
    // name that is stored but empty does not end it.
    for (std::size_t row = 0; values.contains(ValueName(row, 0)); ++row) {
        StoredConnection& connection = connections.emplace_back();
        for (std::size_t field = 0; field < Fields.size(); ++field)
            connection.*Fields[field] = values[ValueName(row, field)];
    }
    return connections;
}

void SaveConnections(const ConnectionList& connections)
{
    // Rows are numbered afresh from 0, which keeps them free of the gaps that would end a later
    // load early.
    TRegistry::Values values;
    for (std::size_t row = 0; row < connections.size(); ++row) {
        for (std::size_t field = 0; field < Fields.size(); ++field)
            values[ValueName(row, field)] = connections[row].*Fields[field];
    }
    TRegistry(ConnectionsKey).Replace(values);
}

void WriteConnectionFile(const std::string& path, const std::string& kind, const ConnectionList& connections)
{
    std::vector<std::string> values;
    for (const StoredConnection& connection : connections) {
        for (const auto field : Fields)
            values.push_back(connection.*field);
        values.emplace_back(Separator);
    }
    WriteExportFile(path, kind, values);
}

ConnectionFile ReadConnectionFile(const std::string& path)
{
    std::vector<std::string> values;
    // File errors thrown as std::system_error are caught here too, since that type derives from
    // std::runtime_error.
    try {
        values = ReadExportFile(path);
    } catch (const std::runtime_error&) {
        return {{}, false};
    }

    ConnectionFile file;
    for (auto line = values.begin(); line != values.end(); ++line) {
        // A block needs seven lines, six fields and the separator, and the length is tested before
        // line[6] is read. Of ten values, the first seven make a connection; the three left over
        // clear Intact.
        file.Intact = values.end() - line > std::ssize(Fields) && line[Fields.size()] == Separator;
        if (!file.Intact)
            break;
        StoredConnection& connection = file.Connections.emplace_back();
        // This leaves the iterator on the separator, which the outer loop's increment then steps
        // over.
        for (const auto field : Fields)
            connection.*field = *line++;
    }
    return file;
}
