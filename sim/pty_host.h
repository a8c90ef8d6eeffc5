#pragma once
// The pseudo-terminal host: serves the simulated bus on a pseudo-terminal, so that a program opens
// the slave device path as it would open a serial port. A server thread frames the requests,
// hands them to the bus and writes the replies back.
#include "sim/bus.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pondix::sim {

class PtyHost {
public:
    struct Options {
        // Above 0: bytes take their time on a line at this baud rate (11 bits a character). A
        // reply starts when its request has gone over the wire (and after the instrument's own
        // delay) and goes out byte by byte at the pace of the wire, as a real instrument's does.
        int wireBaud = 0;
        // When set, a symbolic link at this path names the device, and follows it when the
        // device vanishes and comes back under another name.
        std::string linkPath;
        // The pause after the last byte on the wire that ends a frame; 0 for 3.5 character times
        // at the wire's baud rate (FrameSilenceMicros).
        std::int64_t silenceMicros = 0;
        // Every byte the master writes comes straight back to it before any reply, like an
        // RS-485 adapter that hears its own transmission.
        bool echo = false;
    };

    explicit PtyHost(Bus& bus);
    PtyHost(Bus& bus, Options options);
    ~PtyHost();
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    // Creates the pseudo-terminal and starts serving; false and the reason on failure.
    bool Start(std::string& error);
    // Stops serving and removes the device (and the link). Also done on destruction.
    void Stop();
    bool Running() const;

    // The path a master opens: the link when one was asked for, else the slave device.
    std::string DevicePath() const;
    // The slave device itself (/dev/pts/N).
    std::string SlavePath() const;

    // The adapter vanishes: the device is closed and removed, an open line to it fails.
    void Vanish() { Stop(); }
    // The adapter is back, possibly under another device name (the link follows it).
    bool Reappear(std::string& error) { return Start(error); }

    std::uint64_t FramesReceived() const { return framesReceived_.load(); }
    std::uint64_t RepliesSent() const { return repliesSent_.load(); }
    // Requests that came while the reply to an earlier one was still due or on its way out: a
    // master that has put two transactions on the line at once.
    std::uint64_t OverlappingRequests() const { return overlappingRequests_.load(); }

private:
    // A reply on its way out: byte i is due when it has gone over the wire after start.
    struct Outgoing {
        Bytes bytes;
        std::int64_t startMicros = 0;
        std::size_t sent = 0;
    };

    void Serve(int masterFd, int wakeFd);
    bool WaitForStop(int wakeFd, int ms) const;
    void WriteAll(int masterFd, int wakeFd, const Bytes& bytes);
    // The time byte index of a reply starting at start has wholly arrived.
    std::int64_t DueMicros(const Outgoing& reply, std::size_t index) const;

    Bus& bus_;
    Options options_;
    mutable std::mutex mutex_;
    std::thread thread_;
    int masterFd_ = -1;
    int heldSlaveFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::string slavePath_;
    std::atomic<std::uint64_t> framesReceived_{0};
    std::atomic<std::uint64_t> repliesSent_{0};
    std::atomic<std::uint64_t> overlappingRequests_{0};
};

} // namespace pondix::sim
