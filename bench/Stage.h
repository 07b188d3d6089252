#pragma once

#include "tests/support/RealServers.h"

#include <map>

/// What one run takes place on, all of it new: a network without lingering ports, a vsftpd, and a profile that holds
/// a connection to it. The programs that are started while it lives get all three.
class Stage
{
public:
    /// The server's folder is `served`, read-only, or else an empty one.
    explicit Stage(const std::string& served = {});

    std::string RemoteFolder() const { return Server.Root() / "files"; }
    std::string Url() const { return "ftp://127.0.0.1:" + Server.Port() + "/files/"; }

    /// Runs window_driver and returns its figures by name.
    std::map<std::string, double> Drive(const std::vector<std::string>& arguments) const;

    bool HasClient() const;

private:
    /// A network namespace where the system grants one; otherwise it waits for the closed ports to drain.
    struct FreshNetwork {
        FreshNetwork();
    };

    FreshNetwork Network;
    RealFtpServer Server{FtpServerKind::Vsftpd};
    TempFolder Home;
};
