#pragma once
// The in-process host: a serial line whose other end is the simulated bus. A write hands the
// request to the bus at once; the reads that follow return the reply. Delays are counted against
// each read's total timeout instead of being waited for (unless real time is asked for), so a
// reply later than the read's timeout delivers nothing to that read, as on a real line.
#include "platform/serial_line.h"
#include "sim/bus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pondix::sim {

// The line time of count bytes at the baud rate, 11 bits a character, in microseconds.
std::int64_t WireTimeMicros(std::size_t count, int baudRate);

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
    // closes, as when a USB adapter is pulled out. Present again, it can be reopened.
    void SetPresent(bool present);
    // Replies wait for the request and reply bytes at the configured baud rate.
    void SetWireTiming(bool on) { wireTiming_ = on; }
    // The line hands every request back before its reply, like an adapter that hears itself.
    void SetEcho(bool on) { echo_ = on; }
    // Delays are really waited (benchmarks), not only counted.
    void SetRealTime(bool on) { realTime_ = on; }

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
    Bus& bus_;
    OpenResult openFailure_;
    bool present_ = true;
    bool wireTiming_ = false;
    bool realTime_ = false;
    bool echo_ = false;
    bool open_ = false;
    int openCount_ = 0;
    std::string device_;
    LineSettings settings_;
    Bytes pending_;
    std::int64_t pendingDelayMicros_ = 0;
    std::vector<Exchange> exchanges_;
};

} // namespace pondix::sim
