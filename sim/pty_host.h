#pragma once
// The pseudo-terminal host: serves the simulated bus on a pseudo-terminal, so that a program opens
// the slave device path as it would open a serial port. A server thread serves the line
// (ServeLine).
#include "sim/bus.h"
#include "sim/line_server.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace pondix::sim {

class PtyHost {
public:
    struct Options {
        int wireBaud = 0; // as WireOptions says
        // When set, a symbolic link at this path names the device, and follows it when the
        // device vanishes and comes back under another name.
        std::string linkPath;
        std::int64_t silenceMicros = 0; // as WireOptions says
        bool echo = false;              // as WireOptions says
        // Requests are answered only while the program has set the terminal to wireBaud, as an
        // instrument hears only noise at another speed. The pseudo-terminal keeps the speed the
        // program sets (its parity it clears, so that cannot be told).
        bool hearOnlyAtWireBaud = false;
        // As WireOptions says; the terminal is made with the rate wireBaud.
        bool followTerminalBaud = false;
        bool wholeReplies = false; // as WireOptions says
        bool busyWait = false;     // as WireOptions says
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

    std::uint64_t FramesReceived() const { return counters_.framesReceived.load(); }
    std::uint64_t RepliesSent() const { return counters_.repliesSent.load(); }
    // Requests that came while the reply to an earlier one was still due or on its way out: a
    // master that has put two transactions on the line at once.
    std::uint64_t OverlappingRequests() const { return counters_.overlappingRequests.load(); }

private:
    void Serve(int masterFd, int wakeFd);

    Bus& bus_;
    Options options_;
    mutable std::mutex mutex_;
    ServingThread serving_;
    int masterFd_ = -1;
    int heldSlaveFd_ = -1;
    std::string slavePath_;
    LineCounters counters_;
};

} // namespace pondix::sim
