#pragma once

#include "platform/Descriptor.h"
#include "platform/Endpoint.h"

// Plain blocking sockets, for the other end of a test.

/// Bound to a free port, or to the given one, and not listening. While it lives, connections to the port are refused
/// and nobody gets the port by chance, but a server that asks for it with SO_REUSEADDR does.
TDescriptor ReservePort(std::uint16_t port = 0);

TDescriptor ListenOnLoopback(std::uint16_t port = 0);

/// Not open when the connection is refused. A receive buffer of that many bytes, where given, is set before the
/// connection is made, so that the window offered to the other end is never larger.
TDescriptor ConnectTo(const Endpoint& target, std::uint32_t fromAddress = INADDR_ANY, int receiveBuffer = 0);

inline TDescriptor ConnectOnLoopback(std::uint16_t port, std::uint32_t fromAddress = INADDR_ANY, int receiveBuffer = 0)
{
    return ConnectTo({INADDR_LOOPBACK, port}, fromAddress, receiveBuffer);
}

void SetReceiveBuffer(const TDescriptor& socket, int bytes);

inline std::uint16_t PortOf(const TDescriptor& socket)
{
    return Endpoint::LocalOf(socket.Get()).Port;
}
