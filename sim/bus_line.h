#pragma once
// The in-process host: a serial line whose other end is the simulated bus. A write hands the
// request to the bus at once; the reads that follow return the reply. Delays are counted against
// each read's total timeout instead of being waited for (unless real time is asked for), so a
// reply later than the read's timeout delivers nothing to that read, as on a real line.
//
// In real time the reply is handed over once it would have come: the request and the reply gone
// over the wire at the configured rate after the write (an instrument answers a request as soon as
// its last byte is in, as the pseudo-terminal host does). The thread that reads sleeps once until
// then, with no other thread and no device between master and bus (the program's demonstration
// line).
#include "platform/serial_line.h"
#include "sim/bus.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pondix::sim {

// The line time of count bytes at the baud rate, 11 bits a character, in microseconds.
std::int64_t WireTimeMicros(std::size_t count, int baudRate);
// The simulated wire's clock: the steady clock, in microseconds.
std::int64_t MonotonicMicros();

class BusLine : public SerialLine {
public:
    // One request and what became of its reply.
    struct Exchange {
        Bytes request;
        Bytes reply;
        std::int64_t delayMicros = 0; // fault delay plus wire time, before the first byte
        bool late = false;            // a read gave up waiting for it
    };

    explicit BusLine(Bus& bus);

    // Makes Open fail with this error and reason until set back to OpenError::None.
    void SetOpenFailure(OpenError error, const std::string& reason);
    // An absent device cannot be opened, and an open line to it fails the next write or read and
    // closes, as when a USB adapter is pulled out. Present again, it can be reopened. May be
    // called from another thread than the one that uses the line.
    void SetPresent(bool present);
    // Replies wait for the request and reply bytes at the configured baud rate.
    void SetWireTiming(bool on) { wireTiming_ = on; }
    // The line hands every request back before its reply, like an adapter that hears itself.
    void SetEcho(bool on) { echo_ = on; }
    // Delays are really waited, not only counted.
    void SetRealTime(bool on) { realTime_ = on; }
    // Exchanges() keeps every request and its reply (on by default); a line that serves for
    // hours keeps none.
    void SetRecordExchanges(bool on) { recordExchanges_ = on; }

    const std::vector<Exchange>& Exchanges() const { return exchanges_; }
    void ClearExchanges() { exchanges_.clear(); }
    const std::string& Device() const { return device_; }
    const LineSettings& Settings() const { return settings_; }
    int OpenCount() const { return openCount_; }

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override { return open_; }
    void Close() override;
    void Purge() override;
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override;
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override;

private:
    ReadResult ReadInRealTime(std::uint8_t* buffer, std::size_t count, int interByteMs,
                              int totalTimeoutMs);
    ReadResult TakePending(std::uint8_t* buffer, std::size_t count);

    Bus& bus_;
    OpenResult openFailure_;
    std::atomic<bool> present_{true};
    bool wireTiming_ = false;
    bool realTime_ = false;
    bool recordExchanges_ = true;
    bool echo_ = false;
    bool open_ = false;
    int openCount_ = 0;
    std::string device_;
    LineSettings settings_;
    Bytes pending_;
    std::int64_t pendingDelayMicros_ = 0;
    // In real time: when the pending reply has wholly come (steady clock, microseconds).
    std::int64_t pendingDueMicros_ = 0;
    std::vector<Exchange> exchanges_;
};

} // namespace pondix::sim
