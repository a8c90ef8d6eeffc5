#pragma once
// The pseudo-terminal host: serves the simulated bus on a pseudo-terminal, so that a program opens
// the slave device path as it would open a serial port. A server thread frames the requests,
// hands them to the bus and writes the replies back.
#include "sim/bus.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace pondix::sim {

class PtyHost {
public:
    struct Options {
        // Above 0: every reply waits for the time its request and its own bytes take on a line
        // at this baud rate (11 bits a character).
        int wireBaud = 0;
        // When set, a symbolic link at this path names the device, and follows it when the
        // device vanishes and comes back under another name.
        std::string linkPath;
        // A pause this long ends a frame that could not be cut by its length.
        int silenceMs = 20;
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

private:
    void Serve(int masterFd, int wakeFd);
    bool WaitForStop(int wakeFd, int ms) const;
    void WriteAll(int masterFd, int wakeFd, const Bytes& bytes);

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
};

} // namespace pondix::sim
