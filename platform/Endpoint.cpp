#include "platform/Endpoint.h"

#include "platform/Bytes.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <utility>

namespace {

Endpoint Query(int socket, int (*query)(int, sockaddr*, socklen_t*))
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (query(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

} // namespace

sockaddr_in Endpoint::ToSystem() const
{
    return {AF_INET, htons(Port), {htonl(Address)}, {}};
}

Endpoint Endpoint::LocalOf(int socket)
{
    return Query(socket, getsockname);
}

Endpoint Endpoint::PeerOf(int socket)
{
    return Query(socket, getpeername);
}

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

std::string DottedAddress(std::uint32_t address)
{
    const in_addr system{htonl(address)};
    char text[INET_ADDRSTRLEN];
    // INET_ADDRSTRLEN has room for the longest dotted address and its terminator, so the call
    // cannot run out of space and return null.
    return inet_ntop(AF_INET, &system, text, sizeof text);
}

std::optional<std::uint16_t> ParseServicePort(const std::string& text)
{
    const std::string name = Trim(text);
    // Text that parses as a number is settled here: "70000" gives no port and is not looked up as
    // a name.
    if (const auto number = ParseNumber(name))
        return std::in_range<std::uint16_t>(*number) ? std::optional<std::uint16_t>(*number) : std::nullopt;
    if (const servent* service = getservbyname(name.c_str(), "tcp"))
        return ntohs(static_cast<std::uint16_t>(service->s_port));
    return std::nullopt;
}
