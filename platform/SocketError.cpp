/*
 * Translates errno values into WinSock numbers and those into English text, both from one table.
 * Each lookup searches a different column and takes the first row that fits. Several rows may
 * therefore share a WinSock number, as long as they share the text too.
 */
#include "platform/SocketError.h"

#include <algorithm>
#include <cerrno>

namespace {

struct KnownError {
    int System;
    int WinSock;
    const char* Text;
};

// EPIPE becomes 10054, whose text is found in the ECONNRESET row above it. The row with -1 is
// there for its text, as errno values are not negative.
constexpr KnownError KnownErrors[] = {
    {0, 0, "No error"},
    {EACCES, WSAEACCES, "Permission denied"},
    {EPERM, WSAEACCES, "Permission denied"},
    {EINVAL, WSAEINVAL, "Invalid argument"},
    {EMFILE, 10024, "Too many open files"},
    {ENFILE, 10024, "Too many open files"},
    {EWOULDBLOCK, WSAEWOULDBLOCK, "Operation would block"},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT, "Protocol not supported"},
    {EADDRINUSE, 10048, "Address already in use"},
    {EADDRNOTAVAIL, 10049, "Address not available"},
    {ENETDOWN, 10050, "Network is down"},
    {ENETUNREACH, WSAENETUNREACH, "Network is unreachable"},
    {ECONNABORTED, WSAECONNABORTED, "Connection aborted"},
    {ECONNRESET, WSAECONNRESET, "Connection reset by peer"},
    {EPIPE, WSAECONNRESET, "Connection reset by peer"},
    {ENOBUFS, 10055, "No buffer space available"},
    {ENOMEM, 10055, "No buffer space available"},
    {ENOTCONN, 10057, "Socket is not connected"},
    {ETIMEDOUT, WSAETIMEDOUT, "Connection timed out"},
    {ECONNREFUSED, WSAECONNREFUSED, "Connection refused"},
    {EHOSTDOWN, 10064, "Host is down"},
    {EHOSTUNREACH, WSAEHOSTUNREACH, "No route to host"},
    {-1, WSAHOST_NOT_FOUND, "Host not found"},
};

} // namespace

int SocketErrorFromSystem(int error)
{
    const auto* known = std::ranges::find(KnownErrors, error, &KnownError::System);
    // An errno value without a row counts as an aborted connection, so a failure never turns into
    // 0.
    return known == std::end(KnownErrors) ? WSAECONNABORTED : known->WinSock;
}

std::string SocketErrorText(int error)
{
    const auto* known = std::ranges::find(KnownErrors, error, &KnownError::WinSock);
    return known == std::end(KnownErrors) ? "Unknown error" : known->Text;
}
