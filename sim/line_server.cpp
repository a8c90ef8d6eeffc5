#include "sim/line_server.h"

#include "sim/bus_line.h"
#include "sim/mbap_gateway.h"
#include "sim/rtu_framer.h"
#include "sim/wire_pace.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace pondix::sim {

namespace {

// Waits on the descriptors for at most micros (forever when negative).
int PollFor(pollfd* fds, nfds_t count, std::int64_t micros) {
    if (micros < 0)
        return ::ppoll(fds, count, nullptr, nullptr);
    timespec timeout{static_cast<time_t>(micros / 1'000'000),
                     static_cast<long>(micros % 1'000'000 * 1000)};
    return ::ppoll(fds, count, &timeout, nullptr);
}

// A reply on its way out: byte i is due when it has gone over the wire after start.
struct Outgoing {
    Bytes bytes;
    int baudRate = 0; // of the wire it goes over
    std::int64_t startMicros = 0;
    std::size_t sent = 0;
};

class LineServer {
public:
    LineServer(Bus& bus, const WireOptions& options, StreamKind kind, int streamFd, int wakeFd,
               int callFd, LineCounters& counters)
        : bus_(bus), options_(options), kind_(kind), streamFd_(streamFd), wakeFd_(wakeFd),
          callFd_(callFd), counters_(counters) {}

    ServeEnd Serve();

private:
    bool WaitForStop(int ms) const;
    ssize_t Put(const std::uint8_t* data, std::size_t count) const;
    void WriteAll(const Bytes& bytes) const;
    // The time byte index of a reply starting at start has wholly arrived.
    std::int64_t DueMicros(const Outgoing& reply, std::size_t index) const;
    // The last byte of the next piece of the reply to write: the next byte, or the reply's last
    // when it goes out whole.
    std::size_t NextPiece(const Outgoing& reply) const {
        return options_.wholeReplies ? reply.bytes.size() - 1 : reply.sent;
    }

    Bus& bus_;
    const WireOptions& options_;
    StreamKind kind_;
    int streamFd_;
    int wakeFd_;
    int callFd_;
    LineCounters& counters_;
};

} // namespace

bool LineServer::WaitForStop(int ms) const {
    pollfd wake{wakeFd_, POLLIN, 0};
    return PollFor(&wake, 1, std::int64_t{ms} * 1000) > 0;
}

ssize_t LineServer::Put(const std::uint8_t* data, std::size_t count) const {
    // A socket whose other side has gone must give an error, not a signal that ends the program.
    if (kind_ == StreamKind::Socket)
        return ::send(streamFd_, data, count, MSG_NOSIGNAL);
    return ::write(streamFd_, data, count);
}

void LineServer::WriteAll(const Bytes& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = Put(bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;
        // Nobody reads the other side: give it a moment, then drop the rest of the reply.
        pollfd fds[2] = {{streamFd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        if (PollFor(fds, 2, 100'000) <= 0 || (fds[1].revents & POLLIN) != 0)
            return;
    }
}

std::int64_t LineServer::DueMicros(const Outgoing& reply, std::size_t index) const {
    return reply.startMicros + WireTimeMicros(index + 1, reply.baudRate);
}

ServeEnd LineServer::Serve() {
    const WirePace pace{options_.wireBaud, options_.followTerminalBaud};
    int baudRate = pace.RateOn(streamFd_);
    const auto silenceMicros = [&] {
        return options_.silenceMicros > 0 ? options_.silenceMicros : FrameSilenceMicros(baudRate);
    };
    RtuFramer framer(silenceMicros(), WireTimeMicros(1, baudRate));
    // Bytes that come in go over the wire at the rate set when they come.
    const auto keepPace = [&] {
        if (!pace.followTerminal)
            return;
        const int now = pace.RateOn(streamFd_);
        if (now == baudRate)
            return;
        baudRate = now;
        framer.SetTiming(silenceMicros(), WireTimeMicros(1, baudRate));
    };
    MbapFramer gateway;
    std::deque<Outgoing> outgoing;
    std::int64_t replyLineFreeAt = 0; // when the last reply byte planned has gone over the wire

    // Each frame is answered once it has gone over the wire and the instrument's delay has
    // passed, after any reply still going out.
    auto plan = [&](const std::vector<Bytes>& frames) {
        for (const Bytes& frame : frames) {
            // The frame counts as taken once it is known whether it was heard: whoever waits
            // for the count may change the line's speed right after.
            const bool heard = !options_.hears || options_.hears();
            ++counters_.framesReceived;
            if (!heard)
                continue;
            if (!outgoing.empty())
                ++counters_.overlappingRequests;
            Reply reply = options_.modbusTcp ? GatewayReply(bus_, frame) : bus_.Handle(frame);
            if (reply.Silent())
                continue;
            // A gateway's request is whole when it has come: no wire time to wait for.
            const std::int64_t requestEnd =
                options_.modbusTcp ? MonotonicMicros() : framer.LineFreeAt();
            Outgoing next;
            next.baudRate = baudRate;
            next.startMicros =
                std::max(requestEnd + std::int64_t{reply.delayMs} * 1000, replyLineFreeAt);
            next.bytes = std::move(reply.bytes);
            replyLineFreeAt = DueMicros(next, next.bytes.size() - 1);
            outgoing.push_back(std::move(next));
        }
    };
    // Writes the reply bytes whose time has come, several at once when the thread woke late.
    auto sendDue = [&] {
        const std::int64_t now = MonotonicMicros();
        while (!outgoing.empty()) {
            Outgoing& reply = outgoing.front();
            std::size_t due = reply.sent;
            if (options_.wholeReplies) {
                if (DueMicros(reply, reply.bytes.size() - 1) <= now)
                    due = reply.bytes.size();
            } else {
                while (due < reply.bytes.size() && DueMicros(reply, due) <= now)
                    ++due;
            }
            if (due == reply.sent)
                return;
            if (reply.sent == 0)
                ++counters_.repliesSent; // counted first: the reader may see the bytes at once
            WriteAll(Bytes(reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.sent),
                           reply.bytes.begin() + static_cast<std::ptrdiff_t>(due)));
            reply.sent = due;
            if (reply.sent < reply.bytes.size())
                return;
            outgoing.pop_front();
        }
    };

    std::uint8_t buffer[512];
    for (;;) {
        sendDue();
        std::int64_t wakeAt = -1;
        if (!outgoing.empty())
            wakeAt = DueMicros(outgoing.front(), NextPiece(outgoing.front()));
        if (framer.Holding() && (wakeAt < 0 || framer.SilenceEndsAt() < wakeAt))
            wakeAt = framer.SilenceEndsAt();
        pollfd fds[3] = {{streamFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {callFd_, POLLIN, 0}};
        std::int64_t waitMicros =
            wakeAt < 0 ? -1 : std::max<std::int64_t>(wakeAt - MonotonicMicros(), 0);
        if (options_.busyWait)
            waitMicros = 0;
        const int ready = PollFor(fds, callFd_ >= 0 ? 3 : 2, waitMicros);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN) != 0)
            return ServeEnd::Stopped;
        if (callFd_ >= 0 && (fds[2].revents & POLLIN) != 0)
            return ServeEnd::Called;
        if (ready == 0) {
            if (framer.Holding() && MonotonicMicros() >= framer.SilenceEndsAt())
                plan(framer.Silence());
            continue;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(streamFd_, buffer, sizeof buffer);
            if (n > 0) {
                keepPace();
                if (options_.echo)
                    WriteAll(Bytes(buffer, buffer + n));
                if (options_.modbusTcp)
                    plan(gateway.Feed(buffer, static_cast<std::size_t>(n)));
                else
                    plan(framer.Feed(buffer, static_cast<std::size_t>(n), MonotonicMicros()));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        if (kind_ == StreamKind::Socket)
            return ServeEnd::Closed;
        // The other side is gone for the moment: wait for it without spinning.
        if (WaitForStop(10))
            return ServeEnd::Stopped;
    }
}

ServeEnd ServeLine(Bus& bus, const WireOptions& options, StreamKind kind, int streamFd, int wakeFd,
                   int callFd, LineCounters& counters) {
    return LineServer(bus, options, kind, streamFd, wakeFd, callFd, counters).Serve();
}

bool ServingThread::Prepare() {
    return wakePipe_[0] >= 0 || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) == 0;
}

void ServingThread::Run(std::function<void(int wakeFd)> serve) {
    thread_ = std::thread(std::move(serve), wakePipe_[0]);
}

void ServingThread::Stop() {
    if (thread_.joinable()) {
        const char wake = 'x';
        (void)!::write(wakePipe_[1], &wake, 1);
        thread_.join();
    }
    for (int& fd : wakePipe_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace pondix::sim
