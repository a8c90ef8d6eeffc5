#pragma once
// Lines reached over TCP. The port name tcp://HOST:PORT stands for a serial device server's TCP
// port, which carries the line's RTU frames unchanged; mbtcp://HOST[:PORT] stands for a Modbus TCP
// gateway (port 502 unless given), which takes requests with the MBAP header and passes them to
// its serial line. HOST is a name, an IPv4 address or an IPv6 address in brackets ([::1]); PORT is
// 1-65535.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace pondix {

inline constexpr std::string_view kNetworkPortScheme = "tcp://";
inline constexpr std::string_view kModbusTcpPortScheme = "mbtcp://";
inline constexpr int kModbusTcpDefaultPort = 502;
inline constexpr int kFirstNetworkPort = 1;
inline constexpr int kLastNetworkPort = 65535;

struct NetworkPort {
    std::string host; // without the brackets of an IPv6 address
    int port = 0;
    bool modbusTcp = false; // a Modbus TCP gateway (mbtcp://), not a serial device server
};

// True when the name begins with the scheme, in any case.
inline bool HasPortScheme(std::string_view name, std::string_view scheme) {
    return name.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), name.begin(), [](char s, char c) {
               return s == std::tolower(static_cast<unsigned char>(c));
           });
}

// True when the name asks for a Modbus TCP gateway (it begins with mbtcp://, in any case),
// whether or not the rest is valid.
inline bool IsModbusTcpPortName(std::string_view name) {
    return HasPortScheme(name, kModbusTcpPortScheme);
}

// True when the name asks for a line over TCP (it begins with tcp:// or mbtcp://, in any case),
// whether or not the rest is valid.
inline bool IsNetworkPortName(std::string_view name) {
    return HasPortScheme(name, kNetworkPortScheme) || IsModbusTcpPortName(name);
}

// The server's host and port; nullopt when the name is not a valid network port name.
inline std::optional<NetworkPort> ParseNetworkPort(std::string_view name) {
    if (!IsNetworkPortName(name))
        return std::nullopt;
    const bool modbusTcp = IsModbusTcpPortName(name);
    const std::string_view rest =
        name.substr(modbusTcp ? kModbusTcpPortScheme.size() : kNetworkPortScheme.size());
    // The port follows the last colon: an IPv6 address has colons of its own, inside brackets.
    auto colon = rest.rfind(':');
    const auto bracket = rest.rfind(']');
    if (colon != std::string_view::npos && bracket != std::string_view::npos && colon < bracket)
        colon = std::string_view::npos;
    int port = kModbusTcpDefaultPort;
    if (colon == std::string_view::npos) {
        // Only a gateway has a port of its own to fall back on.
        if (!modbusTcp)
            return std::nullopt;
        colon = rest.size();
    } else {
        const std::string_view digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            return std::nullopt;
        port = 0;
        for (const char c : digits)
            port = port * 10 + (c - '0');
        if (port < kFirstNetworkPort || port > kLastNetworkPort)
            return std::nullopt;
    }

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
    return NetworkPort{std::string(host), port, modbusTcp};
}

} // namespace pondix
