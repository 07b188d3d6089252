#include "core/SettingsFile.h"

#include "components/KReg.h"
#include "core/ExportFile.h"

#include <array>

namespace {

/// The file knows its values only by their position.
constexpr std::array ValueNames = {"autoondirexists",
                                   "autoonfileexists",
                                   "autoselect",
                                   "autoselecttime",
                                   "ConListStyle",
                                   "CurrentConnection",
                                   "h",
                                   "InitDirQueue",
                                   "keepalive",
                                   "LastDwlFolder",
                                   "LastQueueFolder",
                                   "ondirexists",
                                   "onfileexists",
                                   "port",
                                   "proxy",
                                   "proxyserver",
                                   "pwd",
                                   "reconnect",
                                   "reconnectxtimes",
                                   "s1",
                                   "s2",
                                   "server",
                                   "smartdwl",
                                   "socks",
                                   "sockx",
                                   "timeout",
                                   "username",
                                   "w",
                                   "winst",
                                   "ViewQueue",
                                   "ViewRemote"};

} // namespace

void ExportSettings(const TKReg& settings, const std::string& path, const std::string& kind)
{
    std::vector<std::string> values;
    values.reserve(ValueNames.size());
    for (const char* name : ValueNames)
        values.push_back(settings.Pop(name));
    WriteExportFile(path, kind, values);
}

void ImportSettings(const TKReg& settings, const std::string& path)
{
    std::vector<std::string> lines = ReadExportFile(path);
    lines.resize(ValueNames.size());
    TRegistry::Values values;
    for (std::size_t i = 0; i < ValueNames.size(); ++i)
        values[ValueNames[i]] = lines[i];
    settings.PushAll(values);
}
