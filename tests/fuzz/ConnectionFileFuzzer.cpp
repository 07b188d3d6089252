/*
 * Feeds arbitrary bytes to the connection file reader and sends what it yields through the
 * password scrambler, the stored connections and a second file, demanding equality each time.
 */
#include "components/KKeey.h"
#include "core/Connections.h"
#include "platform/Shell.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/support/Files.h"

// What an import yields survives being stored, and being exported again.
void Fuzz(const std::string& input)
{
    const std::string path = DataFolder() + "connections.con";
    PutFile(path, input);
    const ConnectionList imported = ReadConnectionFile(path).Connections;

    TKKeey scrambler;
    scrambler.Schluessel = "key";
    scrambler.SetProgrammID(1);
    for (const StoredConnection& connection : imported)
        REQUIRE(scrambler.Encode(scrambler.Decode(connection.ScrambledPassword)) == connection.ScrambledPassword);

    SaveConnections(imported);
    REQUIRE(LoadConnections() == imported);

    WriteConnectionFile(path, "", imported);
    const ConnectionFile again = ReadConnectionFile(path);
    // Intact is required only here, since the first file may hold anything.
    REQUIRE(again.Intact && again.Connections == imported);
}
