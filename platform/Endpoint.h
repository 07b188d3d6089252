#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

/// An IPv4 address and a port, both in host byte order.
struct Endpoint {
    std::uint32_t Address = 0;
    std::uint16_t Port = 0;

    sockaddr_in ToSystem() const;

    /// The two ends of a socket; all zero when it has no such end.
    static Endpoint LocalOf(int socket);
    static Endpoint PeerOf(int socket);
};

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text);
std::string DottedAddress(std::uint32_t address);

/// A port number or the name of a TCP service.
std::optional<std::uint16_t> ParseServicePort(const std::string& text);
