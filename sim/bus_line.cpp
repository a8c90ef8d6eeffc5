/*
 * Implements the simulated serial line. Write hands the request to Bus::Handle at once and stores
 * the reply bytes, preceded by the request when echo is on, along with the delay they carry; Read
 * then releases them. In counted mode the delay is charged against each read's timeout and the
 * remainder carried forward. In real time the reading thread sleeps until the reply's due time on
 * the steady clock. Presence is checked on each write and read, so a device removed from another
 * thread closes the line at its next use.
 */
#include "sim/bus_line.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pondix::sim {
namespace {

// Sleeps until an absolute steady-clock time given in microseconds; a time already past returns at
// once.
void SleepUntilMicros(std::int64_t micros) {
    using namespace std::chrono;
    std::this_thread::sleep_until(steady_clock::time_point(microseconds(micros)));
}

} // namespace

std::int64_t MonotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each character counts 11 bits. At 9600 baud, an 8-byte request and a 7-byte reply take 15 * 11 *
// 1000000 / 9600 = 17187 µs. A zero or negative rate gives no wire time.
std::int64_t WireTimeMicros(std::size_t count, int baudRate) {
    if (baudRate <= 0)
        return 0;
    return static_cast<std::int64_t>(count) * 11 * 1'000'000 / baudRate;
}

BusLine::BusLine(Bus& bus) : bus_(bus) {}

// A None error stores an empty reason with it.
void BusLine::SetOpenFailure(OpenError error, const std::string& reason) {
    openFailure_ = {error, error == OpenError::None ? std::string() : reason};
}

void BusLine::SetPresent(bool present) {
    present_ = present;
}

// The device name is kept even when opening fails. Absence is checked before any configured
// failure. A successful open discards bytes left from an earlier session.
OpenResult BusLine::Open(const std::string& device) {
    device_ = device;
    if (!present_) {
        open_ = false;
        return {OpenError::NotFound, "No such file or directory"};
    }
    if (!openFailure_.Ok()) {
        open_ = false;
        return openFailure_;
    }
    open_ = true;
    ++openCount_;
    pending_.clear();
    pendingDelayMicros_ = 0;
    return {};
}

// Reports an input/output error when the line is open but the device has gone, and a not-open
// error otherwise. Settings are stored only on success.
bool BusLine::Configure(const LineSettings& settings, std::string& reason) {
    if (!open_ || !present_) {
        reason = open_ ? "Input/output error" : "The device is not open";
        return false;
    }
    settings_ = settings;
    return true;
}

void BusLine::Close() {
    open_ = false;
    pending_.clear();
    pendingDelayMicros_ = 0;
}

void BusLine::Purge() {
    pending_.clear();
    pendingDelayMicros_ = 0;
}

// The timeout argument is unused because the bus answers at once. Bytes are appended, but the
// delay replaces any earlier pending delay, so the bytes of a late earlier reply come out ahead of
// this one.
std::size_t BusLine::Write(const std::uint8_t* data, std::size_t count, int) {
    if (!present_)
        open_ = false; // the line notices that its device has gone
    if (!open_)
        return 0;
    const Reply reply = bus_.Handle(data, count);
    std::int64_t delay = std::int64_t{reply.delayMs} * 1000;
    // Wire time covers the request and the reply together, and is added only when a reply exists.
    if (wireTiming_ && !reply.Silent())
        delay += WireTimeMicros(count + reply.bytes.size(), settings_.baudRate);
    if (recordExchanges_)
        exchanges_.push_back({Bytes(data, data + count), reply.bytes, delay, false});
    if (echo_)
        pending_.insert(pending_.end(), data, data + count);
    pending_.insert(pending_.end(), reply.bytes.begin(), reply.bytes.end());
    pendingDelayMicros_ = delay;
    if (realTime_)
        pendingDueMicros_ = MonotonicMicros() + delay;
    return count;
}

ReadResult BusLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                         int totalTimeoutMs) {
    if (!present_)
        open_ = false;
    if (!open_)
        return {0, true};
    if (realTime_)
        return ReadInRealTime(buffer, count, interByteMs, totalTimeoutMs);
    // A negative timeout counts as 0. For example, a pending delay of 150000 µs and a 100 ms read
    // leave 50000 µs, so the next 100 ms read gets the bytes.
    const std::int64_t limit = std::int64_t{std::max(0, totalTimeoutMs)} * 1000;
    if (pendingDelayMicros_ > limit) {
        // The reply is still on its way when this read gives up; it may reach a later read.
        pendingDelayMicros_ -= limit;
        if (!exchanges_.empty())
            exchanges_.back().late = true;
        return {0, false};
    }
    // The delay fits within this read, so whatever is pending is handed over at once. An empty
    // pending_ gives a count of zero without an error.
    pendingDelayMicros_ = 0;
    return TakePending(buffer, count);
}

// Waits at most the total timeout. When the reply is due in time, it waits until then, and for a
// reply shorter than the read it also waits the inter-byte gap.
ReadResult BusLine::ReadInRealTime(std::uint8_t* buffer, std::size_t count, int interByteMs,
                                   int totalTimeoutMs) {
    const std::int64_t start = MonotonicMicros();
    const std::int64_t giveUpAt = start + std::int64_t{std::max(0, totalTimeoutMs)} * 1000;
    if (pending_.empty() || pendingDueMicros_ > giveUpAt) {
        // Nothing comes within this read's time; a reply still on its way may reach a later read.
        SleepUntilMicros(giveUpAt);
        if (!pending_.empty() && !exchanges_.empty())
            exchanges_.back().late = true;
        return {0, false};
    }
    SleepUntilMicros(pendingDueMicros_);
    const ReadResult taken = TakePending(buffer, count);
    if (taken.count < count) {
        // A reply shorter than the read: the read ends when no byte has followed the last one
        // for the gap allowed between bytes, as on a wire.
        const std::int64_t lastByteAt = std::max(pendingDueMicros_, start);
        SleepUntilMicros(std::min(giveUpAt, lastByteAt + std::int64_t{interByteMs} * 1000));
    }
    return taken;
}

// Hands over up to count bytes from the front; the rest stay for the next read.
ReadResult BusLine::TakePending(std::uint8_t* buffer, std::size_t count) {
    const std::size_t n = std::min(count, pending_.size());
    std::copy_n(pending_.begin(), n, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    return {n, false};
}

} // namespace pondix::sim
