#pragma once
// The device server host: serves the simulated bus on a TCP port as a serial device server passes
// a line's RTU frames over TCP, so that a program opens tcp://HOST:PORT; with modbusTcp set, as a
// Modbus TCP gateway serves its line (mbtcp://HOST:PORT). One master is served at
// a time; a new connection takes the line from the one before, as a device server hands its
// port to the newest connection (a master that vanished without closing would else hold it).
#include "sim/bus.h"
#include "sim/line_server.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace pondix::sim {

inline constexpr const char* kDefaultTcpBindAddress = "127.0.0.1";

class TcpHost {
public:
    struct Options : WireOptions {
        // The local IPv4 address to listen on; only this machine reaches the default.
        std::string bindAddress = kDefaultTcpBindAddress;
        // The TCP port; 0 lets the system choose a free one (Port() tells which).
        int port = 0;
    };

    TcpHost(Bus& bus, Options options);
    ~TcpHost();
    TcpHost(const TcpHost&) = delete;
    TcpHost& operator=(const TcpHost&) = delete;

    // Listens and starts serving; false and the reason on failure.
    bool Start(std::string& error);
    // Stops serving, closes the connection and the port. Also done on destruction.
    void Stop();
    bool Running() const;

    // The port listened on; 0 when not running.
    int Port() const;
    // The name a master opens: tcp://ADDRESS:PORT, or mbtcp://ADDRESS:PORT for a gateway.
    std::string PortName() const;

    std::uint64_t FramesReceived() const { return counters_.framesReceived.load(); }
    std::uint64_t RepliesSent() const { return counters_.repliesSent.load(); }

private:
    void Serve(int listenFd, int wakeFd);

    Bus& bus_;
    Options options_;
    mutable std::mutex mutex_;
    ServingThread serving_;
    int listenFd_ = -1;
    int port_ = 0;
    LineCounters counters_;
};

} // namespace pondix::sim
