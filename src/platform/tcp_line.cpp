#include "platform/tcp_line.h"

#include "platform/network_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pondix {
namespace {

using Deadline = std::chrono::steady_clock::time_point;

Deadline DeadlineIn(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
}

int MillisLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits until fd is ready for events or ms have passed; the events that came, 0 on timeout.
short WaitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, ms);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 ? p.revents : 0;
    }
}

std::string SystemText(int error) {
    return std::strerror(error);
}

// Connects a socket to one address of the server within the deadline; the socket, or -1 and the
// error (ETIMEDOUT when the server did not answer in time).
int Connect(const addrinfo& address, Deadline deadline, int& error) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return fd;
    error = errno;
    if (error == EINPROGRESS) {
        const short ready = WaitFor(fd, POLLOUT, MillisLeft(deadline));
        if (ready == 0) {
            error = ETIMEDOUT;
        } else {
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error == 0)
                return fd;
        }
    }
    ::close(fd);
    return -1;
}

} // namespace

TcpLine::TcpLine(int connectTimeoutMs) : connectTimeoutMs_(connectTimeoutMs) {}

TcpLine::~TcpLine() {
    Close();
}

OpenResult TcpLine::Open(const std::string& device) {
    Close();
    const std::optional<NetworkPort> server = ParseNetworkPort(device);
    if (!server)
        return {OpenError::NotFound, {}};

    const Deadline deadline = DeadlineIn(connectTimeoutMs_);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string port = std::to_string(server->port);
    const int lookup = ::getaddrinfo(server->host.c_str(), port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        const std::string text = lookup == EAI_SYSTEM ? SystemText(errno) : gai_strerror(lookup);
        return {OpenError::NotFound, text};
    }
    // Every address the name resolves to, in the resolver's order, until one connects.
    int error = ETIMEDOUT;
    for (const addrinfo* address = addresses; address != nullptr && fd_ < 0;
         address = address->ai_next)
        fd_ = Connect(*address, deadline, error);
    ::freeaddrinfo(addresses);
    if (fd_ >= 0) {
        // A request goes out at once, not held back to be sent with a later one.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return {};
    }
    switch (error) {
    case ECONNREFUSED:
        return {OpenError::Refused, SystemText(error)};
    case ETIMEDOUT:
        return {OpenError::NoAnswer, SystemText(error)};
    default:
        return {OpenError::Other, SystemText(error)};
    }
}

bool TcpLine::Configure(const LineSettings&, std::string& reason) {
    if (IsOpen())
        return true;
    reason = "Device is not open";
    return false;
}

bool TcpLine::IsOpen() const {
    return fd_ >= 0;
}

void TcpLine::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TcpLine::Lost() {
    Close();
}

void TcpLine::Purge() {
    // What has come from the server so far is dropped; a closed connection is noticed.
    std::uint8_t scrap[512];
    while (fd_ >= 0) {
        const ssize_t n = ::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            Lost();
        return;
    }
}

std::size_t TcpLine::Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) {
    if (!IsOpen() || count == 0)
        return 0;
    const Deadline deadline = DeadlineIn(totalTimeoutMs);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::send(fd_, data + written, count - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const bool full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!full || WaitFor(fd_, POLLOUT, MillisLeft(deadline)) == 0)
            break;
    }
    // What missed its time must not reach the line later, in the middle of another exchange:
    // the connection goes with it.
    if (written < count)
        Lost();
    return written;
}

ReadResult TcpLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                         int totalTimeoutMs) {
    ReadResult result;
    if (fd_ < 0) {
        result.failed = true;
        return result;
    }
    const Deadline total = DeadlineIn(totalTimeoutMs);
    while (result.count < count) {
        const ssize_t n = ::recv(fd_, buffer + result.count, count - result.count, MSG_DONTWAIT);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The server closed the connection; what it sent before is delivered all the same.
            result.failed = true;
            Lost();
            break;
        }
        int wait = MillisLeft(total);
        if (result.count > 0 && interByteMs > 0)
            wait = std::min(wait, interByteMs);
        // The rest of the total or the inter-byte limit has passed: both end the read.
        if (wait <= 0 || WaitFor(fd_, POLLIN, wait) == 0)
            break;
    }
    return result;
}

} // namespace pondix
