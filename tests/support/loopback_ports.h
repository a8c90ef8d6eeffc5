#pragma once
// TCP ends on the loopback address for tests of the line through a serial device server: a port
// that refuses, a port that never answers, and a relay that puts a serial device (a pseudo-
// terminal) behind a TCP port as a device server does. Nothing leaves this machine.
#include <string>
#include <thread>

namespace pondix::test {

// The name a master opens for a loopback port: tcp://127.0.0.1:PORT.
std::string LoopbackPortName(int port);

// A loopback port that is taken but where nothing listens: a connection is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }
    bool Ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port whose queue of connections is full and that never takes one from it: the
// system drops every further connection attempt unanswered, as a host that does not answer.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }
    bool Ok() const { return filler_ >= 0; }

private:
    int listenFd_ = -1;
    int filler_ = -1; // the one connection that fills the queue
    int port_ = 0;
};

// Passes bytes both ways between a TCP connection on a loopback port and a serial device, as a
// serial device server does; one connection at a time, the newest taking the device.
class TcpRelay {
public:
    explicit TcpRelay(const std::string& device);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;
    bool Ok() const { return thread_.joinable(); }
    std::string PortName() const { return LoopbackPortName(port_); }

private:
    void Serve();

    std::string device_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

} // namespace pondix::test
