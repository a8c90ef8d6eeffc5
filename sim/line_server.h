#pragma once
// Serves the simulated bus on one byte stream, the master side of a pseudo-terminal or a TCP
// connection of the device server host: frames the requests, hands them to the bus and writes
// the replies back, at the pace of the wire when a baud rate is given. With the MBAP framing the
// stream is served as a Modbus TCP gateway serves its serial line (sim/mbap_gateway.h).
#include "sim/bus.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace pondix::sim {

struct WireOptions {
    // Above 0: bytes take their time on a line at this baud rate (11 bits a character). A reply
    // starts when its request has gone over the wire (and after the instrument's own delay) and
    // goes out byte by byte at the pace of the wire, as a real instrument's does.
    int wireBaud = 0;
    // The pause after the last byte on the wire that ends a frame; 0 for 3.5 character times at
    // the wire's baud rate (FrameSilenceMicros).
    std::int64_t silenceMicros = 0;
    // Every byte the master writes comes straight back to it before any reply, like an RS-485
    // adapter that hears its own transmission.
    bool echo = false;
    // The rate the served terminal is set to instead, wireBaud while it holds none (WirePace).
    bool followTerminalBaud = false;
    // A reply goes out in one piece when its last byte is due, instead of byte by byte: it ends
    // when it would, and the serving thread and the reader wake once for it, not for every byte.
    bool wholeReplies = false;
    // The serving thread never sleeps: it looks at the line and the clock all the time, so that
    // it takes a request and answers within microseconds, as an instrument's own serial port
    // does, where a thread that sleeps wakes tens of microseconds late. It holds a processor
    // while it serves (benchmarks that measure the master against the wire).
    bool busyWait = false;
    // When set, a request is heard only while it says so: a line set to another speed than the
    // instrument's brings it noise, which it does not answer.
    std::function<bool()> hears;
    // Requests and replies carry the MBAP header of Modbus TCP instead of the CRC.
    bool modbusTcp = false;
};

struct LineCounters {
    std::atomic<std::uint64_t> framesReceived{0};
    std::atomic<std::uint64_t> repliesSent{0};
    // Requests that came while the reply to an earlier one was still due or on its way out.
    std::atomic<std::uint64_t> overlappingRequests{0};
};

enum class StreamKind {
    Terminal, // the program on the other side may close and reopen it: that is waited out
    Socket    // the other side closing it ends the serving
};

enum class ServeEnd {
    Stopped, // the wake descriptor became readable
    Closed,  // the socket's other side closed it
    Called   // the call descriptor became readable (a new connection waits)
};

// Serves the bus on the stream until one of the ends above; callFd -1 for none.
ServeEnd ServeLine(Bus& bus, const WireOptions& options, StreamKind kind, int streamFd, int wakeFd,
                   int callFd, LineCounters& counters);

// A host's serving thread and the pipe that wakes it to end: the serving waits on its descriptors
// and the wake descriptor, and ends once the latter is readable.
class ServingThread {
public:
    ServingThread() = default;
    ~ServingThread() { Stop(); }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

    // Makes the wake pipe; false, with errno, when it cannot.
    bool Prepare();
    // Runs serve with the wake descriptor on the thread.
    void Run(std::function<void(int wakeFd)> serve);
    // Wakes the thread and waits for its end; the pipe is closed, also one prepared for a start
    // that failed afterwards.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
};

} // namespace pondix::sim
