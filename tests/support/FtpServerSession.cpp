/*
 * Runs the dialogue on the control connection: the greeting passes through Handle like a command,
 * then each received line does, until HangUp unwinds to Run. Handle first fetches the Action,
 * which steers every later step for that line. All blocking goes through Await, so dropping the
 * connection interrupts holds, pauses and transfers alike.
 */
#include "tests/support/FtpServerSession.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>

FtpServerSession::FtpServerSession(FtpServer& server, FtpServer::Connection& link, TDescriptor control)
    : Server(server), Link(link), Control(std::move(control))
{
    // Without this the system could gather the single bytes of a trickled reply into larger
    // packets.
    const int on = 1;
    setsockopt(Control.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void FtpServerSession::Run()
{
    try {
        Handle(FtpServer::Greeting);
        while (true)
            Handle(ReadLine());
    } catch (const HangUp&) {
        // A Hold() that is interrupted leaves the flag set.
        const std::scoped_lock lock(Server.Mutex);
        Link.Holding = false;
    }
}

void FtpServerSession::Handle(const std::string& line)
{
    Action = Server.Decide(line);
    if (Action.Hold)
        Hold();
    Sleep(Action.Delay);
    if (Action.CloseBefore)
        throw HangUp();

    const std::size_t blank = line.find(' ');
    // Only the first blank separates: "STOR my file" has the argument "my file".
    const std::string verb = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    const std::string reply = Action.Reply.empty() ? Execute(verb, argument) : Action.Reply;
    if (Action.CloseUnanswered)
        throw HangUp();
    if (!reply.empty())
        Say(reply);
    if (Action.CloseAfter || verb == "QUIT")
        throw HangUp();
}

std::string FtpServerSession::ReadLine()
{
    std::size_t end = 0;
    // Looks before it waits, since one recv may bring several commands; the surplus stays in
    // Received for the next call.
    while ((end = Received.find("\r\n")) == std::string::npos) {
        Await(Control, POLLIN);
        const ssize_t count = recv(Control.Get(), Piece.data(), Piece.size(), 0);
        if (count <= 0)
            throw HangUp();
        Received.append(Piece.data(), count);
    }
    std::string line = Received.substr(0, end);
    Received.erase(0, end + 2);
    return line;
}

void FtpServerSession::Say(const std::string& reply)
{
    const std::string text = reply + "\r\n";
    const std::size_t step = Action.Trickle.count() ? 1 : text.size();
    // Pauses fall between bytes: "221 Goodbye." with CR LF is 14 sends and 13 pauses.
    for (std::size_t at = 0; at < text.size(); at += step) {
        if (at > 0)
            Sleep(Action.Trickle);
        if (!SendAll(Control, std::string_view(text).substr(at, step)))
            throw HangUp();
    }
}

bool FtpServerSession::SendAll(const TDescriptor& socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        Await(socket, POLLOUT);
        // A blocking send could sit in the system where Await cannot end it. A full buffer
        // therefore counts as 0 bytes sent and leads back to the wait.
        const ssize_t count = send(socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno != EWOULDBLOCK)
            return false;
        bytes.remove_prefix(std::max<ssize_t>(count, 0));
    }
    return true;
}

// Every wait also ends with the control connection, so that a client that has left leaves nothing running.
void FtpServerSession::Await(const TDescriptor& descriptor, short events, int milliseconds)
{
    pollfd watched[] = {{descriptor.Get(), events, 0}, {Link.Dropped.Get(), POLLIN, 0}, {Control.Get(), POLLRDHUP, 0}};
    TEMP_FAILURE_RETRY(poll(watched, std::size(watched), milliseconds));
    // A ready descriptor outranks the client's leaving, so a last command sent just before the
    // close is still read. Dropped outranks both.
    if (watched[1].revents || (watched[2].revents && !watched[0].revents))
        throw HangUp();
}

void FtpServerSession::Sleep(FtpAction::Duration duration)
{
    if (duration.count() > 0)
        Await(TDescriptor(), 0, static_cast<int>(duration.count()));
}

void FtpServerSession::Hold()
{
    {
        const std::scoped_lock lock(Server.Mutex);
        Link.Holding = true;
    }
    Await(Link.Released, POLLIN);
    // Takes the signal off, or the next Hold() would return at once.
    eventfd_t count = 0;
    eventfd_read(Link.Released.Get(), &count);
}
