#include "bench/Stage.h"

#include "app/Program.h"
#include "bench/Measuring.h"
#include "core/Connections.h"
#include "core/ExistsRules.h"

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

int LingeringPorts()
{
    const std::string counts = FileContent("/proc/net/sockstat");
    const std::string label = " tw ";
    return std::stoi(counts.substr(counts.find(label) + label.size()));
}

} // namespace

Stage::FreshNetwork::FreshNetwork()
{
    constexpr int harmlessPorts = 1000;
    if (unshare(CLONE_NEWNET) == 0) {
        Execute("/bin/ip", {"link", "set", "lo", "up"});
        // Client and server share these ports. With the usual range, the kernel's search for a free one slows every
        // client down from some 7,000 downloads on.
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "1024 65535";
    }
    while (LingeringPorts() > harmlessPorts)
        sleep(1);
}

Stage::Stage(const std::string& served)
{
    if (served.empty())
        std::filesystem::create_directory(RemoteFolder());
    else
        std::filesystem::create_directory_symlink(served, RemoteFolder());

    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        setenv(variable, Home.Path().c_str(), 1);
    const ProgramSettings settings;
    TKKeey scrambler;
    SetUpScrambler(scrambler, settings);
    SaveConnections(
        {{"Bench", "127.0.0.1", RemoteFolder(), Server.User(), scrambler.Encode(Server.Password()), Server.Port()}});
    settings.Push("CurrentConnection", "0");
    settings.Push("dialogonstart", "0");
    // A file or folder that exists at the target is replaced or used; the exists dialog comes up with that answer.
    settings.Push("onfileexists", std::to_string(static_cast<int>(FileAction::Overwrite)));
    settings.Push("ondirexists", std::to_string(static_cast<int>(DirAction::Use)));
}

std::map<std::string, double> Stage::Drive(const std::vector<std::string>& arguments) const
{
    std::istringstream lines(Execute(TESSARO_DRIVER, arguments));
    std::map<std::string, double> figures;
    for (std::string name; lines >> name;)
        lines >> figures[name];
    return figures;
}

bool Stage::HasClient() const
{
    return !Execute("/bin/ss", {"-Htn", "state", "established", "dport", Server.Port()}).empty();
}
