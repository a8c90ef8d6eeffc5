/*
 * Builds the loopback TCP ends the device server tests use. RefusingPort binds a port that never
 * listens. SilentPort listens with a queue its own connection fills. TcpRelay starts a thread that
 * polls a wake pipe, the listening socket, the serial device and at most one connection, copying
 * bytes between the device and that connection. Its destructor writes to the pipe so the thread
 * leaves its loop before it is joined.
 */
#include "loopback_ports.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace pondix::test {

namespace {

// Leaves fd at -1, so a second call, or a call on a descriptor never opened, closes nothing.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to a free loopback port, and the port; -1 on failure.
int BoundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets bind choose a free port; getsockname then reads back the one given.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Writes all bytes to a descriptor that may be non-blocking; false when it has gone.
bool WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::send(fd, data, count, MSG_NOSIGNAL);
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a terminal device is no socket,
        // so ENOTSOCK falls back to a plain write.
        const ssize_t put = (n < 0 && errno == ENOTSOCK) ? ::write(fd, data, count) : n;
        if (put > 0) {
            data += put;
            count -= static_cast<std::size_t>(put);
            continue;
        }
        // A full buffer on a non-blocking descriptor waits up to 100 ms for room and tries again;
        // a zero write or any other error ends with false.
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

std::string LoopbackPortName(int port) {
    return "tcp://127.0.0.1:" + std::to_string(port);
}

RefusingPort::RefusingPort() {
    // Bound but never listening, so a connect to port_ is refused.
    fd_ = BoundSocket(port_);
}

RefusingPort::~RefusingPort() {
    CloseFd(fd_);
}

SilentPort::SilentPort() {
    listenFd_ = BoundSocket(port_);
    // A queue of no length holds one connection; with it there, the system answers no more.
    if (listenFd_ < 0 || ::listen(listenFd_, 0) != 0)
        return;
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    // If this connection fails the filler is closed and Ok() reports false.
    if (filler_ >= 0 &&
        ::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        CloseFd(filler_);
}

SilentPort::~SilentPort() {
    CloseFd(filler_);
    CloseFd(listenFd_);
}

TcpRelay::TcpRelay(const std::string& device) : device_(device) {
    listenFd_ = BoundSocket(port_);
    // If any step fails the thread is never started, Ok() is false and the destructor only closes
    // descriptors.
    if (listenFd_ < 0 || ::listen(listenFd_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    thread_ = std::thread(&TcpRelay::Serve, this);
}

TcpRelay::~TcpRelay() {
    if (thread_.joinable()) {
        // The byte makes the wake pipe readable, which ends the loop in Serve so the join returns.
        const char stop = 's';
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
    }
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
    CloseFd(listenFd_);
}

void TcpRelay::Serve() {
    // The device server's serial side: the device, raw, open for as long as the relay runs.
    int device = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (device >= 0 && ::tcgetattr(device, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(device, TCSANOW, &tio);
    }
    int connection = -1;
    char buffer[512];
    for (;;) {
        // poll ignores entries whose descriptor is negative, so a device that did not open or no
        // connection is simply not watched.
        pollfd fds[4] = {{wake_[0], POLLIN, 0},
                         {listenFd_, POLLIN, 0},
                         {device, POLLIN, 0},
                         {connection, POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0 && errno != EINTR)
            break;
        if ((fds[0].revents & POLLIN) != 0)
            break;
        if ((fds[1].revents & POLLIN) != 0) {
            // A new connection drops the current one, so the newest master takes the device.
            CloseFd(connection);
            connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        if ((fds[2].revents & POLLIN) != 0) {
            const ssize_t n = ::read(device, buffer, sizeof buffer);
            // Bytes from the line with no master connected are lost, as on a device server.
            if (n > 0 && connection >= 0 &&
                !WriteAll(connection, buffer, static_cast<std::size_t>(n)))
                CloseFd(connection);
        }
        // POLLHUP and POLLERR are included so a peer that closed is read too; its read gives 0 or
        // -1 and the connection is closed.
        if (connection >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0 || !WriteAll(device, buffer, static_cast<std::size_t>(n)))
                CloseFd(connection);
        }
    }
    CloseFd(connection);
    CloseFd(device);
}

} // namespace pondix::test
