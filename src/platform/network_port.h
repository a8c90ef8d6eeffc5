#pragma once
// Lines reached through a serial device server: the port name tcp://HOST:PORT stands for the
// server's TCP port, which carries the line's RTU frames unchanged. HOST is a name, an IPv4
// address or an IPv6 address in brackets ([::1]); PORT is 1-65535.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace pondix {

inline constexpr std::string_view kNetworkPortScheme = "tcp://";
inline constexpr int kFirstNetworkPort = 1;
inline constexpr int kLastNetworkPort = 65535;

struct NetworkPort {
    std::string host; // without the brackets of an IPv6 address
    int port = 0;
};

// True when the name asks for a line through a device server (it begins with tcp://, in any
// case), whether or not the rest is valid.
inline bool IsNetworkPortName(std::string_view name) {
    return name.size() >= kNetworkPortScheme.size() &&
           std::equal(kNetworkPortScheme.begin(), kNetworkPortScheme.end(), name.begin(),
                      [](char scheme, char c) {
                          return scheme == std::tolower(static_cast<unsigned char>(c));
                      });
}

// The server's host and port; nullopt when the name is not a valid network port name.
inline std::optional<NetworkPort> ParseNetworkPort(std::string_view name) {
    if (!IsNetworkPortName(name))
        return std::nullopt;
    const std::string_view rest = name.substr(kNetworkPortScheme.size());
    // The port follows the last colon: an IPv6 address has colons of its own, inside brackets.
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = rest.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    int port = 0;
    for (const char c : digits)
        port = port * 10 + (c - '0');
    if (port < kFirstNetworkPort || port > kLastNetworkPort)
        return std::nullopt;

    std::string_view host = rest.substr(0, colon);
    bool (*allowed)(char) = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
    };
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        allowed = [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        };
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), allowed))
        return std::nullopt;
    return NetworkPort{std::string(host), port};
}

} // namespace pondix
