/*
 * Carries request frames to the simulated instruments, all under one mutex. Handle ignores frames
 * whose CRC fails, advances every instrument's time by the clock's elapsed milliseconds, and
 * applies any planned line cut. It then serves a broadcast to every instrument that is not
 * silenced, with no reply, or serves the one addressed instrument. A planned fault is taken before
 * the request is served: an Exception fault replaces the work itself, while the other kinds
 * reshape the built reply in Disturb. The other public methods read and change the fault plan, the
 * cut and the counters under the same lock.
 */
#include "sim/bus.h"

#include "comm/modbus_crc.h"

#include <algorithm>
#include <chrono>

namespace pondix::sim {

namespace {
// The steady clock's epoch is arbitrary, so only differences between two readings are used, in
// LetTimePass.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Drops the last two bytes and appends a fresh CRC, so that a reply whose contents a fault has
// changed still passes a CRC check. A frame shorter than two bytes is left as it is.
void ReplaceCrc(Bytes& frame) {
    if (frame.size() < 2)
        return;
    frame.resize(frame.size() - 2);
    AppendCrc(frame);
}
} // namespace

Bus::Bus() : clock_(SteadyMs) {}

Bus::~Bus() = default;

// An address outside 1-247 or a null instrument is ignored without notice. An instrument already
// at the address is replaced.
void Bus::Attach(int address, std::shared_ptr<Instrument> instrument) {
    if (address < 1 || address > 247 || !instrument)
        return;
    std::lock_guard lock(mutex_);
    instruments_[address] = std::move(instrument);
}

void Bus::Remove(int address) {
    std::lock_guard lock(mutex_);
    instruments_.erase(address);
}

std::shared_ptr<Instrument> Bus::At(int address) const {
    std::lock_guard lock(mutex_);
    const auto it = instruments_.find(address);
    return it == instruments_.end() ? nullptr : it->second;
}

std::vector<int> Bus::Addresses() const {
    std::lock_guard lock(mutex_);
    std::vector<int> addresses;
    for (const auto& entry : instruments_)
        addresses.push_back(entry.first);
    return addresses;
}

void Bus::SetSilent(int address, bool silent) {
    std::lock_guard lock(mutex_);
    if (silent)
        silent_.insert(address);
    else
        silent_.erase(address);
}

bool Bus::IsSilent(int address) const {
    std::lock_guard lock(mutex_);
    return silent_.count(address) != 0;
}

// A count of zero or less plans nothing. Entries are appended, so among entries that match the
// same address the earlier one is used up first.
void Bus::InjectFault(const Fault& fault, int count, int address) {
    if (count <= 0)
        return;
    std::lock_guard lock(mutex_);
    plan_.push_back({fault, count, address});
}

void Bus::ClearFaults() {
    std::lock_guard lock(mutex_);
    plan_.clear();
}

// Entries are erased in TakeFault once their count reaches zero, so this sum counts only replies
// still to be disturbed.
int Bus::PendingFaults() const {
    std::lock_guard lock(mutex_);
    int pending = 0;
    for (const auto& planned : plan_)
        pending += planned.remaining;
    return pending;
}

// An empty function falls back to the steady clock. Clearing timeStarted_ makes the next
// LetTimePass take its reading as a new origin, so a change of clock does not advance the
// instruments by the gap between two unrelated time bases.
void Bus::SetClock(std::function<std::int64_t()> nowMs) {
    std::lock_guard lock(mutex_);
    clock_ = nowMs ? std::move(nowMs) : SteadyMs;
    timeStarted_ = false;
}

// A negative afterRequests is taken as 0, which cuts from the next request. With CutLine(2, 3),
// two requests pass, the next three are lost, and cutAfter_ then returns to -1.
void Bus::CutLine(int afterRequests, int requestCount) {
    std::lock_guard lock(mutex_);
    cutAfter_ = std::max(0, afterRequests);
    cutRemaining_ = requestCount;
}

void Bus::MendLine() {
    std::lock_guard lock(mutex_);
    cutAfter_ = -1;
    cutRemaining_ = 0;
}

int Bus::LostRequests() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

std::uint64_t Bus::RequestsAnswered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

// Runs with mutex_ held, from Handle. The first call after construction or SetClock only records
// the time. Later calls pass the elapsed milliseconds to each instrument, silenced ones included.
// A clock that stands still or goes back advances nothing.
void Bus::LetTimePass() {
    const std::int64_t now = clock_();
    const std::int64_t elapsed = timeStarted_ ? now - lastMs_ : 0;
    lastMs_ = now;
    timeStarted_ = true;
    if (elapsed <= 0)
        return;
    for (const auto& entry : instruments_)
        entry.second->Advance(elapsed);
}

// Tries entries for this address first and falls back to every-address entries. The first match is
// decremented and erased once it is used up.
bool Bus::TakeFault(int address, Fault& fault) {
    auto take = [&](auto match) {
        const auto it = std::find_if(plan_.begin(), plan_.end(), match);
        if (it == plan_.end())
            return false;
        fault = it->fault;
        if (--it->remaining == 0)
            plan_.erase(it);
        return true;
    };
    return take([&](const PlannedFault& p) { return p.address == address; }) ||
           take([](const PlannedFault& p) { return p.address == kEveryAddress; });
}

void Bus::Disturb(const Fault& fault, const std::uint8_t* request, std::size_t length,
                  Reply& reply) {
    Bytes& bytes = reply.bytes;
    switch (fault.kind) {
    case FaultKind::Silence:
        bytes.clear();
        break;
    case FaultKind::Delay:
        reply.delayMs += std::max(0, fault.value);
        break;
    case FaultKind::CorruptCrc:
        bytes.back() ^= 0xFF;
        break;
    case FaultKind::WrongAddress:
        // With no address given, the reply names the next address and wraps at 247: 5 gives 5 %
        // 247 + 1 = 6, and 247 gives 0 + 1 = 1.
        bytes[0] = static_cast<std::uint8_t>(fault.value != 0 ? fault.value : bytes[0] % 247 + 1);
        ReplaceCrc(bytes);
        break;
    case FaultKind::Truncate:
        // A negative keep becomes 0 and sends nothing; a keep longer than the reply leaves it
        // whole.
        bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(std::max(0, fault.value))));
        break;
    case FaultKind::WrongByteCount:
        // Only a function-3 reply long enough to hold an address, a function, a count and a CRC is
        // changed. The count byte wraps modulo 256.
        if (bytes.size() >= 5 && bytes[1] == 3) {
            bytes[2] = static_cast<std::uint8_t>(bytes[2] + fault.value);
            ReplaceCrc(bytes);
        }
        break;
    case FaultKind::Garbage:
        bytes = fault.bytes.empty() ? Bytes{0xA5, 0x5A, 0xFF, 0x00, 0x13, 0x37, 0xC3} : fault.bytes;
        break;
    case FaultKind::Echo:
        bytes.assign(request, request + length);
        break;
    case FaultKind::Exception:
        break; // built before the request was carried out
    }
}

Reply Bus::Handle(const std::uint8_t* frame, std::size_t length) {
    std::lock_guard lock(mutex_);
    // A frame with a bad CRC is noise on the line: no instrument takes it.
    if (frame == nullptr || length < 4 || !ModbusCrcMatches(frame, length))
        return {};
    // Time advances only for frames that pass the CRC check, and it advances before the cut is
    // applied, so instruments age while the line is cut.
    LetTimePass();
    // cutAfter_ counts down the requests still let through. Once it is 0 and cutRemaining_ is
    // nonzero, each request is lost. A negative cutRemaining_ (kForever) never reaches zero here,
    // so the cut lasts until MendLine.
    if (cutAfter_ > 0) {
        --cutAfter_;
    } else if (cutAfter_ == 0 && cutRemaining_ != 0) {
        ++lost_;
        if (cutRemaining_ > 0 && --cutRemaining_ == 0)
            cutAfter_ = -1;
        return {};
    }
    const int address = frame[0];
    // Each instrument that is not silenced carries out a broadcast, but no fault is taken, no
    // reply is built and answered_ is not counted.
    if (address == kBroadcastAddress) {
        for (const auto& [each, instrument] : instruments_) {
            if (silent_.count(each) == 0)
                ServeRequest(*instrument, frame, length);
        }
        return {};
    }
    const auto it = instruments_.find(address);
    if (it == instruments_.end() || silent_.count(address) != 0)
        return {};

    // A fault is drawn only for a present, unsilenced instrument, so faults planned for an empty
    // address stay pending.
    Fault fault;
    const bool disturbed = TakeFault(address, fault);
    Reply reply;
    // An Exception fault builds the exception reply from the request's address and function and
    // skips ServeRequest, so the instrument's state is untouched. Every other kind lets the
    // instrument act first.
    if (disturbed && fault.kind == FaultKind::Exception)
        reply.bytes = ExceptionReply(frame[0], frame[1], static_cast<std::uint8_t>(fault.value));
    else
        reply.bytes = ServeRequest(*it->second, frame, length);
    // The instrument's own reply delay is added in every case; a Delay fault adds to it later, in
    // Disturb.
    reply.delayMs += it->second->TakeReplyDelayMs();
    if (disturbed)
        Disturb(fault, frame, length, reply);
    // Counts each request served by an instrument, even when a fault then empties the reply.
    ++answered_;
    return reply;
}

} // namespace pondix::sim
