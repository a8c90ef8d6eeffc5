#pragma once
// The simulated line: instruments by slave address, answering as a real RTU line does (silence on
// a bad CRC or a foreign address, no reply to a broadcast), and a fault plan that disturbs the
// next replies in a chosen way.
#include "sim/instrument.h"
#include "sim/slave.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace pondix::sim {

enum class FaultKind {
    Silence,        // no reply at all (the instrument still carries the request out)
    Delay,          // the reply comes value ms late
    CorruptCrc,     // the reply's CRC is wrong
    WrongAddress,   // the reply names another slave (value, or the address + 1), CRC correct
    Truncate,       // only the first value bytes of the reply are sent
    WrongByteCount, // a function-3 reply's byte count is off by value (CRC correct)
    Garbage,        // bytes are sent instead of the reply
    Echo,           // the request comes back instead of the reply
    Exception,      // exception code value instead of the reply; the request is not carried out
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int value = 0;
    Bytes bytes; // Garbage: what is sent (a fixed pattern when empty)

    static Fault Silence() { return {FaultKind::Silence, 0, {}}; }
    static Fault Delay(int ms) { return {FaultKind::Delay, ms, {}}; }
    static Fault CorruptCrc() { return {FaultKind::CorruptCrc, 0, {}}; }
    static Fault WrongAddress(int address = 0) { return {FaultKind::WrongAddress, address, {}}; }
    static Fault Truncate(int keep) { return {FaultKind::Truncate, keep, {}}; }
    static Fault WrongByteCount(int delta = 2) { return {FaultKind::WrongByteCount, delta, {}}; }
    static Fault Garbage(Bytes sent = {}) { return {FaultKind::Garbage, 0, std::move(sent)}; }
    static Fault Echo() { return {FaultKind::Echo, 0, {}}; }
    static Fault Exception(int code) { return {FaultKind::Exception, code, {}}; }
};

// What goes back on the line for one request.
struct Reply {
    Bytes bytes;     // empty: nothing is sent
    int delayMs = 0; // extra time before the first byte (a Delay fault)
    bool Silent() const { return bytes.empty(); }
};

inline constexpr int kEveryAddress = -1;

class Bus {
public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Puts the instrument at the address (1-247), replacing any instrument there.
    template <class T> std::shared_ptr<T> Add(int address, std::shared_ptr<T> instrument) {
        Attach(address, instrument);
        return instrument;
    }
    void Remove(int address);
    std::shared_ptr<Instrument> At(int address) const;
    template <class T> std::shared_ptr<T> Get(int address) const {
        return std::dynamic_pointer_cast<T>(At(address));
    }
    std::vector<int> Addresses() const;

    // A silenced instrument neither acts nor answers, as if unplugged; revive it with false.
    void SetSilent(int address, bool silent);
    bool IsSilent(int address) const;

    // The next count replies (of every address, or of one) get the fault. Faults for one address
    // come before faults for every address; each kind is used up in the order it was planned.
    void InjectFault(const Fault& fault, int count = 1, int address = kEveryAddress);
    void ClearFaults();
    int PendingFaults() const; // replies still to be disturbed

    // The line is cut after the next afterRequests requests (frames of any address): the
    // requestCount requests after them reach no instrument and get no reply, then the line is
    // whole again. kForever keeps it cut until MendLine.
    static constexpr int kForever = -1;
    void CutLine(int afterRequests, int requestCount = kForever);
    void MendLine();
    // Requests lost to a cut so far.
    int LostRequests() const;

    // Where the instruments' time comes from (milliseconds, monotonic); the steady clock unless
    // a test supplies its own.
    void SetClock(std::function<std::int64_t()> nowMs);

    // One request frame off the line and what goes back.
    Reply Handle(const std::uint8_t* frame, std::size_t length);
    Reply Handle(const Bytes& frame) { return Handle(frame.data(), frame.size()); }

    std::uint64_t RequestsAnswered() const;

private:
    struct PlannedFault {
        Fault fault;
        int remaining = 0;
        int address = kEveryAddress;
    };
    void Attach(int address, std::shared_ptr<Instrument> instrument);
    void LetTimePass();
    bool TakeFault(int address, Fault& fault);
    static void Disturb(const Fault& fault, const std::uint8_t* request, std::size_t length,
                        Reply& reply);

    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<Instrument>> instruments_;
    std::set<int> silent_;
    std::deque<PlannedFault> plan_;
    std::function<std::int64_t()> clock_;
    std::int64_t lastMs_ = 0;
    bool timeStarted_ = false;
    std::uint64_t answered_ = 0;
    int cutAfter_ = -1; // requests until the cut; -1: no cut planned
    int cutRemaining_ = 0;
    int lost_ = 0;
};

} // namespace pondix::sim
