/*
 * Listens on an IPv4 TCP port and passes accepted connections one at a time to ServeLine, which
 * runs on the serving thread. Start checks the address and port, binds, and reads back the bound
 * port, so a port of 0 reports the one the system chose. It then runs Serve with the listening
 * socket and the thread's wake descriptor. Serve polls both and ends when the wake descriptor
 * becomes readable, which Stop causes before it closes the listening socket. mutex_ guards
 * starting, stopping and port_, and counters_ is filled by the serving thread.
 */
#include "sim/tcp_host.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pondix::sim {

namespace {

// Reads errno, so it has to be called straight after the failing call and before anything else can
// change errno.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A second call on the same descriptor does nothing, because the first call leaves it at -1.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The next connection waiting on the listening socket, ready to serve; -1 when none came.
int AcceptConnection(int listenFd) {
    // The listening socket is non-blocking, so a connection that went away before this call gives
    // -1 rather than a wait.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    // A reply goes out as its bytes are due, not held back to be merged with the next.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

TcpHost::TcpHost(Bus& bus, Options options) : bus_(bus), options_(std::move(options)) {}

TcpHost::~TcpHost() {
    Stop();
}

bool TcpHost::Start(std::string& error) {
    std::lock_guard lock(mutex_);
    if (serving_.Running())
        return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    // The check comes after the port is converted, but any out-of-range port returns here before
    // the address is used.
    if (options_.port < 0 || options_.port > 65535 ||
        ::inet_pton(AF_INET, options_.bindAddress.c_str(), &address.sin_addr) != 1) {
        error = "'" + options_.bindAddress + "' port " + std::to_string(options_.port) +
                " is not an IPv4 address and a TCP port 0-65535";
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("socket");
        return false;
    }
    // A simulator started again at once takes its port back at once.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const std::string where = options_.bindAddress + ":" + std::to_string(options_.port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        error = SystemError(where);
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    // With port 0, getsockname gives the port the system actually bound, and port_ reports that
    // port.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !serving_.Prepare()) {
        error = SystemError(where);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
    // fd is captured by value, so Serve keeps its own copy of the descriptor while listenFd_
    // belongs to Start and Stop.
    serving_.Run([this, fd](int wakeFd) { Serve(fd, wakeFd); });
    return true;
}

void TcpHost::Stop() {
    std::lock_guard lock(mutex_);
    if (!serving_.Running())
        return;
    // The serving thread is told to stop before the socket it polls is closed.
    serving_.Stop();
    CloseFd(listenFd_);
    port_ = 0;
}

bool TcpHost::Running() const {
    std::lock_guard lock(mutex_);
    return serving_.Running();
}

int TcpHost::Port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

// Port() is 0 when the host is not running, so the name then ends in ":0".
std::string TcpHost::PortName() const {
    return (options_.modbusTcp ? "mbtcp://" : "tcp://") + options_.bindAddress + ":" +
           std::to_string(Port());
}

void TcpHost::Serve(int listenFd, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // A timeout of -1 waits with no limit. An interrupted wait is retried, and any other poll
        // error ends serving.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0)
            return;
        // This can return -1 when the waiting connection has already gone; the loop then goes back
        // to poll.
        int connection = AcceptConnection(listenFd);
        // Each connection is served until it closes or a newer one takes the line.
        while (connection >= 0) {
            const ServeEnd end = ServeLine(bus_, options_, StreamKind::Socket, connection, wakeFd,
                                           listenFd, counters_);
            CloseFd(connection);
            if (end == ServeEnd::Stopped)
                return;
            // Called means a newer connection is waiting on the listening socket, so it is
            // accepted at once. Any other end except Stopped leaves connection at -1, and serving
            // goes back to poll.
            if (end == ServeEnd::Called)
                connection = AcceptConnection(listenFd);
        }
    }
}

} // namespace pondix::sim
