#pragma once
// The line through a serial device server: the same RTU frames as on the serial line, over a TCP
// connection to the server's port (tcp://HOST:PORT). The same connection reaches a Modbus TCP
// gateway (mbtcp://HOST[:PORT]), whose frames the master gives the MBAP header. The server keeps
// the serial line's own settings, so Configure has nothing to apply. Opening waits for the
// connection at most the connect timeout; a refused, unknown or unreachable server gives the reason
// in the system's words. A connection that the server closes closes the line: IsOpen() says so, and
// the next Open connects again.
//
// The line is the operating system's socket itself, used by the thread that opened it: a read
// waits in the system for what comes, so the thread wakes once a reply is in.
#include "platform/serial_line.h"

namespace pondix {

class TcpLine : public SerialLine {
public:
    static constexpr int kDefaultConnectTimeoutMs = 3000;

    explicit TcpLine(int connectTimeoutMs = kDefaultConnectTimeoutMs);
    ~TcpLine() override;
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override;
    void Close() override;
    void Purge() override;
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override;
    // Before the first byte only the total limit applies; from then on the inter-byte limit too.
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override;

private:
    // The connection has gone or cannot be trusted any more: it is dropped.
    void Lost();

    int connectTimeoutMs_;
    int fd_ = -1;
};

} // namespace pondix
