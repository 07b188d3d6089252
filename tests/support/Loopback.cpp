/*
 * Makes the TCP sockets for both ends of a test. Listening builds on ReservePort, and port 0
 * leaves the choice to the system. Failing to bind or listen throws, while a failed connect
 * returns a closed descriptor for the caller to test.
 */
#include "tests/support/Loopback.h"

#include <system_error>

namespace {

TDescriptor NewSocket()
{
    return TDescriptor(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

void Bind(const TDescriptor& socket, Endpoint endpoint)
{
    const sockaddr_in address = endpoint.ToSystem();
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::system_error(errno, std::generic_category(), "bind");
}

} // namespace

TDescriptor ReservePort(std::uint16_t port)
{
    TDescriptor socket = NewSocket();
    const int on = 1;
    // Must precede the bind. Linux lets two sockets share a port that nobody listens on only if
    // both have this option.
    setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    Bind(socket, {INADDR_LOOPBACK, port});
    return socket;
}

TDescriptor ListenOnLoopback(std::uint16_t port)
{
    TDescriptor socket = ReservePort(port);
    if (listen(socket.Get(), SOMAXCONN) != 0)
        throw std::system_error(errno, std::generic_category(), "listen");
    return socket;
}

void SetReceiveBuffer(const TDescriptor& socket, int bytes)
{
    setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

TDescriptor ConnectTo(const Endpoint& target, std::uint32_t fromAddress, int receiveBuffer)
{
    TDescriptor socket = NewSocket();
    if (receiveBuffer > 0)
        SetReceiveBuffer(socket, receiveBuffer);
    // Port 0 fixes just the source address; the system picks the port.
    if (fromAddress != INADDR_ANY)
        Bind(socket, {fromAddress, 0});
    const sockaddr_in address = target.ToSystem();
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        socket.Reset();
    return socket;
}
