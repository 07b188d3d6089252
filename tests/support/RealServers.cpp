/*
 * Runs real FTP and SOCKS servers as child processes for tests, and a small proxy that answers
 * REST in a server's place. The base class picks the port first, because a server's constructor
 * writes it into a configuration or the arguments before it calls Start. Start then launches the
 * program in a session of its own, limits where it can write, and tries the port until a
 * connection succeeds. The proxy does its work on one thread around poll(), which its destructor
 * wakes through an event descriptor.
 */
#include "tests/support/RealServers.h"

#include "platform/Bytes.h"
#include "tests/support/Loopback.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <grp.h>
#include <linux/landlock.h>
#include <poll.h>
#include <pwd.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <csignal>
#include <filesystem>
#include <list>

namespace {

/// Of Password(), by crypt(3).
const std::string PasswordHash =
    "$6$tessaro$0iQz5/TYtS0Q7AIOZn8GbwcOo4w6Xm6TkQfRh9t4CKVN9ofgSoHZcjbnfcj0hKz2HGLK/dYQcyqrFgEtCSUJx.";

std::string Unpacked(const std::string& program)
{
    return TESSARO_SERVERS "/usr/" + program;
}

std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

/// Where the kernel can, keeps a server from changing anything else, should a test lead it astray.
void ConfineWritingTo(std::initializer_list<const char*> folders)
{
    // Only the rights listed here are restricted, so the server can still read its libraries and
    // run programs anywhere. REFER is among them so that it can be granted below: without it, a
    // rename from one folder into another is refused even inside the allowed ones.
    const landlock_ruleset_attr changes{LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                                        LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_REFER};
    // A kernel without Landlock, or one too old to know a right listed above, refuses the rule
    // set, and the server then runs unconfined.
    const TDescriptor rules(static_cast<int>(syscall(SYS_landlock_create_ruleset, &changes, sizeof changes, 0)));
    if (!rules)
        return;
    for (const char* path : folders) {
        const TDescriptor folder(open(path, O_PATH));
        // O_PATH is enough to name a folder, and the rule covers everything beneath it. A path
        // that cannot be opened gets no rule and so stays closed to changes.
        const landlock_path_beneath_attr allowed{changes.handled_access_fs, folder.Get()};
        syscall(SYS_landlock_add_rule, rules.Get(), LANDLOCK_RULE_PATH_BENEATH, &allowed, 0);
    }
    // An ordinary user may restrict itself only after giving up new privileges, so this has to
    // come before the next call. Neither can be undone, and both pass to whatever the server
    // forks.
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    syscall(SYS_landlock_restrict_self, rules.Get(), 0);
}

// Goes on after a partial send until all is out. MSG_NOSIGNAL turns a closed peer into a false
// result, where SIGPIPE would end the whole test program.
bool SendAll(const TDescriptor& socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(send(socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (count <= 0)
            return false;
        bytes.remove_prefix(count);
    }
    return true;
}

} // namespace

ServerProcess::ServerProcess() : Reservation(ReservePort()) {}

ServerProcess::~ServerProcess()
{
    // The id is 0 when nothing runs, and kill() with 0 would hit the test's own process group.
    // Otherwise it is also the group's id, since the child called setsid(). This runs too when
    // Start throws inside a derived constructor, as the base is complete by then.
    if (const auto group = static_cast<pid_t>(Process.processId())) {
        kill(-group, SIGKILL);
        Process.waitForFinished();
    }
}

std::string ServerProcess::Port() const
{
    return std::to_string(PortOf(Reservation));
}

void ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& preload)
{
    QStringList words;
    for (const std::string& argument : arguments)
        words << ToDisplay(argument);
    // Begins empty, not as a copy of the test's environment. The default preload is an empty
    // string, which the dynamic loader takes as none.
    QProcessEnvironment environment;
    environment.insert("TMPDIR", ToDisplay(Files.Path()));
    environment.insert("LD_PRELOAD", ToDisplay(preload));
    Process.setProcessEnvironment(environment);
    Process.setProcessChannelMode(QProcess::MergedChannels);
    // Takes the error output too, as the channels are merged. With a file in place of a pipe
    // nobody has to read along, and the exception below can quote what the server said.
    Process.setStandardOutputFile(ToDisplay(Files / "log"));
    // Runs in the child between fork and exec. The session, the death signal and the write limits
    // all outlast the exec.
    Process.setChildProcessModifier([this] {
        setsid(); // a group of its own, to be ended with all that it forks
        // For a test program that dies without running its destructors. The signal comes when the
        // thread that started the server ends, so that thread has to live as long as the server is
        // needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        ConfineWritingTo({Files.Path().c_str(), Served.Path().c_str(), "/dev"});
    });
    Process.start(ToDisplay(program), words);
    if (!Process.waitForStarted())
        throw std::runtime_error("cannot run " + program + "; ./check provides it");

    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!ConnectOnLoopback(PortOf(Reservation))) {
        // Serves as the 10 ms pause between attempts and notices at once when the server has quit,
        // which saves waiting out the minute. A program that moved itself to the background would
        // look finished here, so servers must stay in the foreground.
        if (Process.waitForFinished(10) || deadline.hasExpired())
            throw std::runtime_error(program + " did not start: " + FileContent(Files / "log"));
    }
}

// The names are indexed by the enumerator's value, so their order must follow FtpServerKind:
// PureFtpd is 2 and finds the third.
std::string NameOf(FtpServerKind kind)
{
    constexpr const char* names[] = {"Vsftpd", "Pyftpdlib", "PureFtpd", "ProFtpd"};
    return names[static_cast<int>(kind)];
}

// Kind has to be set before the switch, because User() depends on it.
RealFtpServer::RealFtpServer(FtpServerKind kind) : Kind(kind)
{
    switch (kind) {
    case FtpServerKind::Vsftpd:
        StartVsftpd();
        break;
    case FtpServerKind::Pyftpdlib:
        Start("/usr/bin/python3", {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", Port(), "-w", "-d", Served.Path(), "-u",
                                   User(), "-P", Password()});
        break;
    case FtpServerKind::PureFtpd:
        StartPureFtpd();
        break;
    case FtpServerKind::ProFtpd:
        StartProFtpd();
        break;
    }
}

void RealFtpServer::StartVsftpd()
{
    // Clients log in as anonymous, so what they may change is governed by the anon_ options. The
    // umask of 022 leaves an uploaded file at 644, that is 666 without the write bits of group and
    // others.
    PutFile(Files / "config",
            Lines({"listen=YES", "listen_address=127.0.0.1", "listen_port=" + Port(), "run_as_launching_user=YES",
                   "seccomp_sandbox=NO", "isolate=NO", "isolate_network=NO", "anonymous_enable=YES",
                   "anon_root=" + Served.Path(), "write_enable=YES", "anon_upload_enable=YES",
                   "anon_mkdir_write_enable=YES", "anon_other_write_enable=YES", "anon_world_readable_only=NO",
                   "anon_umask=022", "max_per_ip=0", "ftp_username=nobody"}));
    Start(Unpacked("sbin/vsftpd"), {Files / "config"});
}

void RealFtpServer::StartPureFtpd()
{
    // The server reads the compiled users.pdb, not this text, so pure-pw must have finished before
    // Start. The ids 1000:1000 do not decide whom it runs as, since the preloaded setuid() and
    // setgid() report success and change nothing.
    PutFile(Files / "users", Lines({User() + ':' + PasswordHash + ":1000:1000::" + Served.Path() + "::::::::::::"}));
    QProcess::execute(ToDisplay(Unpacked("bin/pure-pw")),
                      {"mkdb", ToDisplay(Files / "users.pdb"), "-f", ToDisplay(Files / "users")});
    // LD_PRELOAD cannot name a file whose path holds a blank, as the build folder's may.
    std::filesystem::create_symlink(TESSARO_PRETEND_ROOT, Files / "preload.so");
    // A limit of 100 percent keeps a nearly full disk from making the server refuse uploads.
    Start(Unpacked("sbin/pure-ftpd"),
          {"--bind", "127.0.0.1," + Port(), "--login", "puredb:" + Files / "users.pdb", "--pidfile", Files / "pid",
           "--noanonymous", "--dontresolve", "--syslogfacility", "none", "--maxdiskusagepct", "100"},
          Files / "preload.so");
}

void RealFtpServer::StartProFtpd()
{
    // Without root the server cannot change to another user, so the login has the ids of whoever
    // runs the tests, and User and Group below name the same. For root that is 0:0, which
    // RootLogin lets in.
    const std::string ids = std::to_string(getuid()) + ':' + std::to_string(getgid());
    PutFile(Files / "users", Lines({User() + ':' + PasswordHash + ':' + ids + "::" + Served.Path() + ":/bin/sh"}));
    // Has to follow PutFile, which needs to write the file. mod_auth_file turns down a password
    // file that others can read.
    chmod((Files / "users").c_str(), S_IRUSR);
    PutFile(Files / "config", Lines({"DefaultAddress 127.0.0.1",
                                     "SocketBindTight on",
                                     "Port " + Port(),
                                     "UseIPv6 off",
                                     "UseReverseDNS off",
                                     std::string("User ") + getpwuid(getuid())->pw_name,
                                     std::string("Group ") + getgrgid(getgid())->gr_name,
                                     "AuthOrder mod_auth_file.c",
                                     "AuthUserFile " + Files / "users",
                                     "RequireValidShell off",
                                     "RootLogin on",
                                     "UseFtpUsers off",
                                     "WtmpLog off",
                                     "TransferLog none",
                                     "DelayEngine off",
                                     "DelayTable none",
                                     "PidFile " + Files / "pid",
                                     "ScoreboardFile " + Files / "scoreboard",
                                     "AllowOverwrite on",
                                     "AllowStoreRestart on"}));
    // Without --nodaemon the started process would exit after forking, and Start would take that
    // for a failure.
    Start(Unpacked("sbin/proftpd"), {"--nodaemon", "-S", "127.0.0.1", "--config", Files / "config"});
}

RealSocksServer::RealSocksServer(SocksServerKind kind)
{
    if (kind == SocksServerKind::Microsocks) {
        Start("/usr/bin/microsocks", {"-i", "127.0.0.1", "-p", Port(), "-u", User(), "-P", Password()});
        return;
    }
    // The two pass rules admit only loopback clients and loopback targets.
    PutFile(Files / "config",
            Lines({"logoutput: stderr", "internal: 127.0.0.1 port = " + Port(), "external: 127.0.0.1",
                   "clientmethod: none", "socksmethod: none", "client pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }",
                   "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }"}));
    Start(Unpacked("sbin/danted"), {"-f", Files / "config", "-p", Files / "pid"});
}

/// The two ends of one control connection.
struct RestIgnoringProxy::Relay {
    TDescriptor Client;
    TDescriptor Server;
    std::string Unfinished; ///< The client's line so far.
};

// Thread is the last member, so Serve starts when the descriptors and the counter it uses are
// ready.
RestIgnoringProxy::RestIgnoringProxy(const std::string& serverPort)
    : ServerPort(static_cast<std::uint16_t>(std::stoi(serverPort))),
      Listener(ListenOnLoopback()),
      Stopping(eventfd(0, EFD_CLOEXEC)),
      Thread([this] { Serve(); })
{}

// Wakes Serve, which then returns. The jthread is destroyed first of the members and joins, so the
// descriptors outlive the loop that polls them.
RestIgnoringProxy::~RestIgnoringProxy()
{
    eventfd_write(Stopping.Get(), 1);
}

std::string RestIgnoringProxy::Port() const
{
    return std::to_string(PortOf(Listener));
}

// The client's bytes go by whole lines, so that a REST is caught however it arrives.
bool RestIgnoringProxy::PassOn(Relay& relay, bool fromClient)
{
    char buffer[4096];
    const ssize_t count = recv((fromClient ? relay.Client : relay.Server).Get(), buffer, sizeof buffer, 0);
    // Zero means that this end closed, a negative count that it failed; either ends the relay.
    if (count <= 0)
        return false;
    if (!fromClient)
        return SendAll(relay.Client, {buffer, static_cast<std::size_t>(count)});
    relay.Unfinished.append(buffer, count);
    // For "REST 100\r\nRETR a\r\n" in one read, the first line is answered here and the second
    // goes to the server. A lone "RE" stays in Unfinished until the rest of its line arrives.
    for (std::size_t end = 0; (end = relay.Unfinished.find("\r\n")) != std::string::npos;) {
        const std::string line = relay.Unfinished.substr(0, end + 2);
        relay.Unfinished.erase(0, end + 2);
        // Commands may come in any case. The blank belongs to the comparison, so a longer word
        // that begins with REST goes through.
        const bool restart = strncasecmp(line.c_str(), "REST ", 5) == 0;
        Answered += restart ? 1 : 0;
        if (!(restart ? SendAll(relay.Client, "350 Restarting.\r\n") : SendAll(relay.Server, line)))
            return false;
    }
    return true;
}

void RestIgnoringProxy::Serve()
{
    std::list<Relay> relays;
    while (true) {
        // Built anew each round: entry 0 is the stop signal, 1 the listener, and then come two for
        // each relay in list order, so the second relay has entries 4 and 5.
        std::vector<pollfd> watched = {{Stopping.Get(), POLLIN, 0}, {Listener.Get(), POLLIN, 0}};
        for (const Relay& relay : relays) {
            watched.push_back({relay.Client.Get(), POLLIN, 0});
            watched.push_back({relay.Server.Get(), POLLIN, 0});
        }
        TEMP_FAILURE_RETRY(poll(watched.data(), watched.size(), -1));
        if (watched[0].revents)
            return;
        auto ends = watched.begin() + 2;
        for (auto relay = relays.begin(); relay != relays.end(); ends += 2) {
            // A hang-up or error also sets revents, and the recv() in PassOn then reports the end.
            // Once the client's side fails, the server's is not read any more, and both ends go
            // with the relay.
            const bool open = (!ends[0].revents || PassOn(*relay, true)) && (!ends[1].revents || PassOn(*relay, false));
            relay = open ? std::next(relay) : relays.erase(relay);
        }
        // New relays join only after the loop above, which counts on two watched entries for every
        // relay in the list.
        if (watched[1].revents) {
            TDescriptor client(accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            TDescriptor server = ConnectOnLoopback(ServerPort);
            if (client && server)
                relays.push_back({std::move(client), std::move(server), {}});
        }
    }
}
