/*
 * Keeps what one client's commands share: login-free state such as the current folder, the restart
 * offset and the way to the next data connection. Run serves the client on the calling thread
 * until the session ends; only Link and Server are shared with other threads.
 */
#pragma once

#include "tests/support/FtpServer.h"

#include <iosfwd>

/// One control connection of FtpServer, served with blocking calls.
class FtpServerSession
{
public:
    FtpServerSession(FtpServer& server, FtpServer::Connection& link, TDescriptor control);
    void Run();

private:
    /// Thrown to end the session.
    struct HangUp {
    };

    // FtpServerSession.cpp
    void Handle(const std::string& line);
    std::string ReadLine();
    void Say(const std::string& reply);
    // False when that socket is broken; throws HangUp when the session is to end.
    bool SendAll(const TDescriptor& socket, std::string_view bytes);
    void Await(const TDescriptor& descriptor, short events, int milliseconds = -1);
    void Sleep(FtpAction::Duration duration);
    void Hold();

    // FtpServerCommands.cpp; a returned text is the reply.
    std::string Execute(const std::string& verb, const std::string& argument);
    std::string ExecuteOnPath(const std::string& verb, const std::string& path);
    std::string Resolve(const std::string& name) const;
    std::string OnDisk(const std::string& path) const { return Server.Root().Path() + path; }
    std::string List(const std::string& path, bool namesOnly);
    std::string Retrieve(const std::string& path);
    std::string Store(const std::string& path, bool append);
    std::string Transfer(std::iostream& content, bool upload);
    /// With a receive buffer of that many bytes, where given.
    TDescriptor OpenDataConnection(int receiveBuffer);
    bool MoveData(TDescriptor data, std::iostream& content, bool upload);
    void AwaitClientsEnd(const TDescriptor& data);
    std::optional<std::size_t> MovePiece(const TDescriptor& data, std::iostream& content, bool upload,
                                         std::size_t size);

    FtpServer& Server;
    FtpServer::Connection& Link;
    TDescriptor Control;
    // Bytes that have arrived but not yet been returned as a line.
    std::string Received;
    // For the command in progress; Transfer changes its Trickle on the way.
    FtpAction Action;
    std::vector<char> Piece = std::vector<char>(64 * 1024);

    // Absolute and without a trailing slash, except for "/", so OnDisk can simply append it.
    std::string Folder = "/";
    // A path on disk, unlike Folder.
    std::string RenameFrom;
    std::int64_t Offset = 0;
    // Used only while PassiveListener is not open; 0 once a transfer has taken it.
    std::uint16_t ActivePort = 0;
    TDescriptor PassiveListener;
};
