#pragma once

#include "platform/Descriptor.h"
#include "tests/support/Files.h"

#include <QProcess>

#include <atomic>
#include <thread>
#include <vector>

/// A server program on a free loopback port, run as the present user and ended with the object. The constructors of
/// the classes below return once it listens, and throw when it is missing or doesn't start.
class ServerProcess
{
public:
    std::string Port() const;
    std::string Password() const { return "secret"; }

protected:
    ServerProcess();
    ~ServerProcess();
    void Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& preload = {});

    TempFolder Files; ///< Configuration and log.
    TempFolder Served;

private:
    TDescriptor Reservation;
    QProcess Process;
};

enum class FtpServerKind { Vsftpd, Pyftpdlib, PureFtpd, ProFtpd };

inline constexpr FtpServerKind AllFtpServerKinds[] = {FtpServerKind::Vsftpd, FtpServerKind::Pyftpdlib,
                                                      FtpServerKind::PureFtpd, FtpServerKind::ProFtpd};

std::string NameOf(FtpServerKind kind);

/// One of Debian's FTP servers, with every right in a temporary folder.
class RealFtpServer : public ServerProcess
{
public:
    explicit RealFtpServer(FtpServerKind kind);

    const TempFolder& Root() const { return Served; }
    /// What the server calls Root(); a login starts there. Only pyftpdlib can call it "/" without being root: the
    /// others show the whole file system.
    std::string Home() const { return Kind == FtpServerKind::Pyftpdlib ? "/" : Served.Path(); }
    std::string User() const { return Kind == FtpServerKind::Vsftpd ? "anonymous" : "tester"; }

private:
    void StartVsftpd();
    void StartPureFtpd();
    void StartProFtpd();

    FtpServerKind Kind;
};

enum class SocksServerKind {
    Dante,      ///< SOCKS 4 and 5, without a login.
    Microsocks, ///< SOCKS 5, only with User() and Password().
};

class RealSocksServer : public ServerProcess
{
public:
    explicit RealSocksServer(SocksServerKind kind);

    std::string User() const { return "tester"; }
};

/// Passes FTP control connections on to a server on loopback, except REST, which it answers with 350 itself and never
/// passes on: the server then sends every file from its start, as one does that accepts an offset and ignores it.
class RestIgnoringProxy
{
public:
    explicit RestIgnoringProxy(const std::string& serverPort);
    ~RestIgnoringProxy();
    RestIgnoringProxy(const RestIgnoringProxy&) = delete;
    RestIgnoringProxy& operator=(const RestIgnoringProxy&) = delete;

    std::string Port() const;
    int RestsAnswered() const { return Answered; }

private:
    struct Relay;

    void Serve();
    /// False once that end has closed.
    bool PassOn(Relay& relay, bool fromClient);

    std::uint16_t ServerPort;
    TDescriptor Listener;
    TDescriptor Stopping;
    std::atomic<int> Answered = 0;
    std::jthread Thread;
};
