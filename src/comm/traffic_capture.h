#pragma once
// The line's traffic as readable lines: the decoding of frames, a ring of the most recent lines,
// and the listener that fills it from the master. The command line, the traffic window and the
// tests all read the same lines.
#include "comm/serial_comm.h"
#include "comm/traffic_listener.h"
#include "platform/clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pondix {

inline constexpr std::size_t kTrafficLineLimit = 10000;

// Bytes as upper-case hex pairs separated by spaces ("01 03 00 00").
std::string HexText(const std::uint8_t* bytes, std::size_t count);

// What a request means: slave, function, first register and count, register and value, coil and
// state; a wrong CRC (a wrong MBAP header) or a frame too short to hold one is said.
std::string DecodeRequest(const std::uint8_t* bytes, std::size_t count,
                          Framing framing = Framing::kRtu);
// What a reply to request means; exception replies give their code and its text, a gateway's
// exceptions their own.
std::string DecodeReply(const std::uint8_t* request, std::size_t requestCount,
                        const std::uint8_t* reply, std::size_t replyCount,
                        Framing framing = Framing::kRtu);
// How a transaction ended: the result's code, its text and the attempts it took.
std::string DecodeEnd(ModbusResult result, int attempts);
// The text of a result code alone ("Checksum error"); for success "OK".
std::string ResultCodeText(ModbusResult result);

// The most recent lines, never more than the capacity; the oldest go first. Every line pushed
// gets the next sequence number, so a reader can ask for what came after the last it saw.
class TrafficRing {
public:
    explicit TrafficRing(std::size_t capacity = kTrafficLineLimit);
    void Push(std::string line);
    void Clear();
    std::size_t Size() const { return count_; }
    std::size_t Capacity() const { return lines_.size(); }
    // The sequence number the next line will get (the number of lines ever pushed).
    std::uint64_t NextSequence() const { return next_; }
    // The held lines, oldest first.
    std::vector<std::string> Lines() const;
    // The held lines with a sequence number of at least first, oldest first.
    std::vector<std::string> LinesFrom(std::uint64_t first) const;

private:
    std::vector<std::string> lines_;
    std::size_t head_ = 0; // where the oldest line sits
    std::size_t count_ = 0;
    std::uint64_t next_ = 0;
};

// Which way a line's frame went: ">>" sent, "<<" received, "<>" echo, "--" end of a transaction.
enum class TrafficDirection { kSent, kReceived, kEcho, kEnd };

// One line: the time in milliseconds since the capture began, the direction, the bytes in hex and
// what they mean.
std::string FormatTrafficLine(std::int64_t micros, TrafficDirection direction,
                              const std::string& hex, const std::string& meaning);

// What the capture knows of one address: its transactions, how their attempts ended, and the
// response times (request end to reply end) of the replies that came whole.
struct AddressTraffic {
    int address = 0;
    std::uint64_t transactions = 0;
    std::uint64_t answers = 0;          // attempts answered with a sound reply
    std::uint64_t timeouts = 0;         // attempts that got no byte back
    std::uint64_t checksumErrors = 0;   // attempts whose reply had a wrong CRC
    std::uint64_t exceptionReplies = 0; // attempts answered with an exception
    std::uint64_t otherErrors = 0;      // short replies, another slave's, a wrong byte count
    // Response times in microseconds, -1 while no reply came whole. The median and the 95th
    // percentile (nearest rank) are those of the most recent kResponseSamples replies; the
    // minimum and the maximum of all.
    std::int64_t minMicros = -1;
    std::int64_t medianMicros = -1;
    std::int64_t p95Micros = -1;
    std::int64_t maxMicros = -1;
    // Where a reply came close to its timeout (at least kCloseToTimeout of it): the additional
    // receive timeout that gives that reply half as much time again; 0 otherwise.
    int suggestedAdditionalMs = 0;
};

inline constexpr std::size_t kResponseSamples = 4096;
inline constexpr double kCloseToTimeout = 0.75;

// The additional receive timeout that gives a reply of responseMs half as much time again, where
// it came within kCloseToTimeout of its limit (raised by the additional timeout now set, rounded
// up to 10 ms, at most 1000 ms); 0 where the reply was well inside its limit.
int SuggestedAdditionalTimeoutMs(double responseMs, int limitMs, unsigned additionalMs);

// The per-address table as text lines (header first), for the command line and the report;
// empty when no address has been asked.
std::vector<std::string> AddressTrafficTable(const std::vector<AddressTraffic>& rows);
// A response time in milliseconds with one decimal, "-" for none.
std::string ResponseMsText(std::int64_t micros);

// The listener that turns the master's events into lines in a ring, and hands each line to a sink
// as well when one is set (the command line's trace).
class TrafficCapture : public TrafficListener {
public:
    explicit TrafficCapture(Clock& clock, std::size_t capacity = kTrafficLineLimit);

    // While paused, events are ignored.
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // The ring as it stands, for a reader on the thread that fills it.
    const TrafficRing& Ring() const { return ring_; }
    void Clear();
    // For a reader on another thread than the line's: the sequence number the next line will
    // get, and the held lines from first on together with the sequence number after them.
    std::uint64_t NextSequence() const;
    std::vector<std::string> LinesFrom(std::uint64_t first, std::uint64_t& next) const;

    void FrameSent(const std::uint8_t* bytes, std::size_t count) override;
    void EchoReceived(const std::uint8_t* bytes, std::size_t count) override;
    void FrameReceived(const std::uint8_t* bytes, std::size_t count) override;
    void AttemptEnded(const AttemptEnd& end) override;
    void TransactionEnded(ModbusResult result, int attempts) override;
    void LineFraming(Framing framing) override { framing_ = framing; }

    // The addresses asked since the capture began or was cleared, in ascending order; safe from
    // any thread.
    std::vector<AddressTraffic> Addresses() const;

private:
    struct AddressRecord {
        AddressTraffic counts;
        std::vector<std::int64_t> samples; // the most recent response times, a ring
        std::size_t nextSample = 0;
        double closestRatio = 0; // the highest share of its limit a reply took
    };
    void Add(TrafficDirection direction, const std::string& hex, const std::string& meaning);
    AddressRecord& Record(int address);
    // The slave address of the last request, -1 for none.
    int RequestAddress() const;

    Clock& clock_;
    std::int64_t startMicros_;
    TrafficRing ring_;
    std::function<void(const std::string&)> sink_;
    std::vector<std::uint8_t> lastRequest_;
    bool requestInTransaction_ = false; // a request of the running transaction went out
    std::int64_t requestEndMicros_ = 0;
    std::int64_t replyEndMicros_ = -1;     // -1: no reply to the attempt yet
    std::vector<AddressRecord> addresses_; // by address, 0-247
    mutable std::mutex statisticsMutex_;
    Framing framing_ = Framing::kRtu;
    std::atomic<bool> paused_{false};
    mutable std::mutex ringMutex_;
};

// Writes the lines to a text file, one a line; false when the file cannot be written.
bool SaveTrafficLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace pondix
