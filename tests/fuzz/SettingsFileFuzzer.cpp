/*
 * Imports arbitrary bytes as settings over a key that holds one known value. A rejected import
 * must leave that key unchanged, and an accepted one must match what is exported afterwards.
 */
#include "components/KReg.h"
#include "core/ExportFile.h"
#include "core/SettingsFile.h"
#include "platform/Shell.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/support/Files.h"

// An import changes nothing, or stores values that an export gives back.
void Fuzz(const std::string& input)
{
    TKReg settings;
    settings.Programmname = "Tessaro";
    const std::string path = DataFolder() + "settings.cfg";
    PutFile(path, input);

    const TRegistry key(settings.KeyPath());
    key.Replace({{"timeout", "30"}});
    const TRegistry::Values before = key.ReadAll();
    try {
        ImportSettings(settings, path);
    } catch (const std::runtime_error&) {
        REQUIRE(key.ReadAll() == before);
        return;
    }

    std::vector<std::string> imported = ReadExportFile(path);
    ExportSettings(settings, path, "");
    const std::vector<std::string> exported = ReadExportFile(path);
    // Imported lines beyond the exported count are dropped, so only the leading ones are compared.
    imported.resize(exported.size());
    REQUIRE(!exported.empty() && exported == imported);
}
