#pragma once

#include <stdexcept>
#include <string>

/// The socket layer refused a call.
class ESocketException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Sockets report errors by their WinSock numbers, which is what users see in the log and can look up.
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

/// The WinSock number for an `errno` value; 0 for 0.
int SocketErrorFromSystem(int error);

std::string SocketErrorText(int error);
