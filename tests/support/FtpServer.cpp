/*
 * Runs a scriptable FTP server on a loopback port: one thread accepts connections, and each
 * connection gets a session thread. Rules, transcript and connection states are shared with the
 * test's own thread and guarded by Mutex, which must be recursive because methods that hold it
 * call others that lock it again. Decide() chooses the action for a command from the rules and the
 * hook; eventfds signal sessions to go on or to drop.
 */
#include "tests/support/FtpServer.h"

#include "tests/support/FtpServerSession.h"
#include "tests/support/Loopback.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>

// The listener takes its port from the reservation, so Reservation has to be initialized first.
// The listener does not block, because Serve() accepts while holding Mutex.
FtpServer::FtpServer() : Reservation(ReservePort()), Listener(ListenOnLoopback(PortOf(Reservation)))
{
    fcntl(Listener.Get(), F_SETFL, O_NONBLOCK);
    Acceptor = std::jthread([this] { Serve(); });
}

FtpServer::~FtpServer()
{
    {
        const std::scoped_lock lock(Mutex);
        Stopping = true;
        // Wakes the acceptor, and the next call signals the sessions. The lock must be gone before
        // the joins, since those threads need it to finish. With the acceptor joined first, the
        // list no longer grows while it is walked.
        RefuseConnections();
        DropConnections();
    }
    Acceptor.join();
    for (Connection& connection : Connections)
        connection.Thread.join();
}

std::string FtpServer::Port() const
{
    return std::to_string(PortOf(Reservation));
}

void FtpServer::Serve()
{
    std::unique_lock lock(Mutex);
    while (!Stopping) {
        if (RefusingUntil && Clock::now() >= *RefusingUntil) {
            AcceptConnections();
        } else if (RefusingUntil) {
            // Waits on a copy of the time, because AcceptConnections() may reset the optional
            // while the wait has released the lock.
            Changed.wait_until(lock, Clock::time_point(*RefusingUntil));
        } else if (TDescriptor control{accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
            StartSession(std::move(control));
        } else {
            // poll() has no time limit, so holding the lock here would shut out every other
            // method. RefuseConnections() ends the wait by shutting the listener down.
            lock.unlock();
            pollfd listener{Listener.Get(), POLLIN, 0};
            poll(&listener, 1, -1);
            lock.lock();
        }
    }
}

void FtpServer::StartSession(TDescriptor control)
{
    // Removing a connection joins its thread. That is quick, as Ended is the last thing a session
    // sets under the lock held here.
    Connections.remove_if([](const Connection& connection) { return connection.Ended; });
    ++Accepted;
    // The session thread keeps this reference, which relies on list elements staying in place as
    // others come and go.
    Connection& connection = Connections.emplace_back();
    connection.Dropped.Reset(eventfd(0, EFD_CLOEXEC));
    connection.Released.Reset(eventfd(0, EFD_CLOEXEC));
    connection.Thread = std::jthread([this, &connection, control = std::move(control)]() mutable {
        FtpServerSession(*this, connection, std::move(control)).Run();
        const std::scoped_lock lock(Mutex);
        connection.Ended = true;
    });
}

void FtpServer::AddRule(const std::string& prefix, FtpAction action, Times when)
{
    const std::scoped_lock lock(Mutex);
    Rules.push_back({prefix, std::move(action), when});
}

void FtpServer::SetHook(Hook hook)
{
    const std::scoped_lock lock(Mutex);
    Fallback = std::move(hook);
}

void FtpServer::ClearScript()
{
    const std::scoped_lock lock(Mutex);
    Rules.clear();
    Fallback = nullptr;
}

FtpAction FtpServer::Decide(const std::string& command)
{
    const std::scoped_lock lock(Mutex);
    const bool greeting = command == Greeting;
    std::optional<FtpAction> action;
    for (Rule& rule : Rules) {
        // Each matching rule counts the command, even if another rule applies too, and the last
        // applicable one wins. With First and Last both 2, a rule skips the first match, applies
        // to the second and is over at the third.
        const bool matches = greeting ? rule.Prefix == Greeting : command.starts_with(rule.Prefix);
        if (matches && ++rule.Seen >= rule.When.First && rule.Seen <= rule.When.Last)
            action = rule.Action;
    }
    // The greeting is not a client command, so it enters neither the transcript nor the hook.
    if (!greeting) {
        Transcript.push_back(command);
        // The hook gets the command's index in the transcript, from 0 again after ClearCommands().
        // It runs with Mutex held, so it must not wait for another thread that needs the server.
        if (!action && Fallback)
            action = Fallback(command, static_cast<int>(Transcript.size()) - 1);
    }
    return action.value_or(FtpAction{});
}

bool FtpServer::IsHolding() const
{
    const std::scoped_lock lock(Mutex);
    return std::ranges::any_of(Connections, &Connection::Holding);
}

void FtpServer::Release()
{
    const std::scoped_lock lock(Mutex);
    for (Connection& connection : Connections) {
        // Clearing Holding in the same step keeps a second Release() from leaving a signal for a
        // later hold.
        if (std::exchange(connection.Holding, false))
            eventfd_write(connection.Released.Get(), 1);
    }
}

void FtpServer::DropConnections()
{
    const std::scoped_lock lock(Mutex);
    for (Connection& connection : Connections)
        eventfd_write(connection.Dropped.Get(), 1);
}

void FtpServer::RefuseConnections(std::chrono::milliseconds duration)
{
    const std::scoped_lock lock(Mutex);
    RefusingUntil = Clock::now() + duration;
    // Closing the socket would need a new one later; after a shutdown, listen() in
    // AcceptConnections() can reopen this one on the same port.
    shutdown(Listener.Get(), SHUT_RD);
    Changed.notify_all();
}

void FtpServer::AcceptConnections()
{
    const std::scoped_lock lock(Mutex);
    RefusingUntil.reset();
    listen(Listener.Get(), SOMAXCONN);
    Changed.notify_all();
}

std::vector<std::string> FtpServer::Commands(const std::string& prefix) const
{
    const std::scoped_lock lock(Mutex);
    std::vector<std::string> commands;
    std::ranges::copy_if(Transcript, std::back_inserter(commands),
                         [&](const std::string& command) { return command.starts_with(prefix); });
    return commands;
}

void FtpServer::ClearCommands()
{
    const std::scoped_lock lock(Mutex);
    Transcript.clear();
}

int FtpServer::ConnectionsAccepted() const
{
    const std::scoped_lock lock(Mutex);
    return Accepted;
}

int FtpServer::ConnectionsOpen() const
{
    const std::scoped_lock lock(Mutex);
    // Ended connections stay in the list until the next one starts, so its size would be too high.
    return static_cast<int>(std::ranges::count(Connections, false, &Connection::Ended));
}
