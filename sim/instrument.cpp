/*
 * The register bank and request handling of a simulated instrument. Each Modbus read, write or
 * coil force takes the recursive mutex and is checked against the defined areas, refusal maps and
 * value checks before the family hooks run: OnRead, CheckWrite then OnWritten, or OnCommand.
 * Requests outside the defined areas answer exception 02. Refused writes and commands leave their
 * code in 40007 and answer 03. Scenario setters and read-back take the same lock, so the serving
 * thread and a test see the bank change only between whole requests.
 */
#include "sim/instrument.h"

#include "instrument/register_formats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pondix::sim {

namespace {
// One entry per wire address, so every register from 40001 to kLastRegister has a slot.
constexpr std::size_t kBankSize = 0x10000;
constexpr std::size_t kReadLogLimit = 100'000;

// Maps a 4xxxx number to its slot: 40001 gives 0 and 40007 gives 6. Callers check InBank first,
// because a register below 40001 would wrap to a huge index.
std::size_t Index(int reg) {
    return static_cast<std::size_t>(reg - kFirstRegister);
}
} // namespace

Instrument::Instrument() : bank_(kBankSize, 0), flags_(kBankSize, 0) {}

Instrument::~Instrument() = default;

bool Instrument::InBank(int reg, int count) {
    // A count of 0 passes here, so AreaAllows refuses it separately. With reg at kLastRegister, a
    // count of 1 fits and a count of 2 does not.
    return count >= 0 && reg >= kFirstRegister && reg + count - 1 <= kLastRegister;
}

bool Instrument::AreaAllows(int reg, int count, bool write) const {
    if (count <= 0 || !InBank(reg, count))
        return false;
    // Writes need both bits on every register of the span, so a single read-only register refuses
    // the whole write.
    const std::uint8_t needed = write ? (kDefined | kWritable) : kDefined;
    for (int r = reg; r < reg + count; ++r) {
        if ((flags_[Index(r)] & needed) != needed)
            return false;
    }
    return true;
}

std::uint8_t Instrument::ReadHolding(int reg, int count, std::uint16_t* out) {
    std::lock_guard lock(mutex_);
    // A long demonstration polls for hours: the log keeps the recent reads only.
    if (reads_.size() >= kReadLogLimit)
        reads_.erase(reads_.begin(), reads_.begin() + kReadLogLimit / 2);
    // The read is logged before any check, so refused reads are in the log too.
    reads_.push_back({reg, count});
    if (!AreaAllows(reg, count, false))
        return kIllegalDataAddress;
    // lower_bound finds the lowest refused register at or above reg. For example, with a refusal
    // at 40010, a read of 3 from 40008 ends at 40011, which is above 40010, so it is refused.
    if (const auto refusal = readRefusals_.lower_bound(reg);
        refusal != readRefusals_.end() && refusal->first < reg + count)
        return refusal->second;
    // The hook runs before the copy, so live values it updates go out in this reply.
    OnRead(reg, count);
    std::copy_n(bank_.begin() + static_cast<std::ptrdiff_t>(Index(reg)), count, out);
    return kNoException;
}

std::uint8_t Instrument::WriteHolding(int reg, int count, const std::uint16_t* values) {
    std::lock_guard lock(mutex_);
    if (!AreaAllows(reg, count, true))
        return kIllegalDataAddress;
    const std::uint16_t refusal = CheckWrite(reg, count, values);
    // Writes refused for their area returned above and never reach this log.
    writes_.push_back({reg, std::vector<std::uint16_t>(values, values + count), refusal == 0});
    if (refusal != 0) {
        // Put ignores the area flags, so 40007 takes the code even when it is not writable.
        Put(kCommandErrorRegister, refusal);
        return kIllegalDataValue;
    }
    // Nothing is stored until every check has passed, so a refused multi-register write changes
    // none of its registers.
    std::copy_n(values, count, bank_.begin() + static_cast<std::ptrdiff_t>(Index(reg)));
    OnWritten(reg, count);
    return kNoException;
}

std::uint8_t Instrument::ForceCoil(int coil, bool on) {
    std::lock_guard lock(mutex_);
    // An unknown coil is logged as not accepted, and OnCommand is never called for it.
    if (commands_.count(coil) == 0) {
        coils_.push_back({coil, on, false});
        return kIllegalDataAddress;
    }
    const std::uint16_t refusal = OnCommand(coil, on);
    coils_.push_back({coil, on, refusal == 0});
    if (refusal != 0) {
        Put(kCommandErrorRegister, refusal);
        return kIllegalDataValue;
    }
    return kNoException;
}

void Instrument::Advance(std::int64_t elapsedMs) {
    // Zero or negative time returns without locking or calling the hook.
    if (elapsedMs <= 0)
        return;
    std::lock_guard lock(mutex_);
    OnAdvance(elapsedMs);
}

void Instrument::DefineArea(int firstReg, int count, bool writable) {
    std::lock_guard lock(mutex_);
    // A span outside the bank is ignored. Redefining registers replaces their flags, so this can
    // also make a writable area read-only.
    if (!InBank(firstReg, count))
        return;
    for (int r = firstReg; r < firstReg + count; ++r)
        flags_[Index(r)] = static_cast<std::uint8_t>(kDefined | (writable ? kWritable : 0));
}

void Instrument::DefineCommand(int coil) {
    std::lock_guard lock(mutex_);
    commands_.insert(coil);
}

bool Instrument::IsCommand(int coil) const {
    std::lock_guard lock(mutex_);
    return commands_.count(coil) != 0;
}

void Instrument::AddFloatRange(int reg, float min, float max) {
    std::lock_guard lock(mutex_);
    // One check per starting register, so a later call for the same reg replaces the earlier one.
    checks_[reg] = {ValueCheck::Kind::Range, min, max, 0};
}

void Instrument::AddChoice(int reg, int count) {
    std::lock_guard lock(mutex_);
    checks_[reg] = {ValueCheck::Kind::Choice, 0.0F, 0.0F, count};
}

void Instrument::RefuseWrites(int reg, std::uint16_t code) {
    std::lock_guard lock(mutex_);
    // 0 erases the entry because CheckValues reads 0 as accepted.
    if (code == 0)
        refusals_.erase(reg);
    else
        refusals_[reg] = code;
}

void Instrument::RefuseReads(int reg, std::uint8_t exception) {
    std::lock_guard lock(mutex_);
    if (exception == 0)
        readRefusals_.erase(reg);
    else
        readRefusals_[reg] = exception;
}

std::uint16_t Instrument::CheckWrite(int reg, int count, const std::uint16_t* values) {
    return CheckValues(reg, count, values);
}

std::uint16_t Instrument::CheckValues(int reg, int count, const std::uint16_t* values) const {
    const int end = reg + count; // one past the last register written
    if (const auto refusal = refusals_.lower_bound(reg);
        refusal != refusals_.end() && refusal->first < end)
        return refusal->second;
    // A float parameter starts one register before reg at the earliest.
    for (auto it = checks_.lower_bound(reg - 1); it != checks_.end() && it->first < end; ++it) {
        const int first = it->first;
        const ValueCheck& check = it->second;
        // Half a float is no value: the write must hold both of its registers.
        if (first < reg)
            return command_error::kIllegalStartAddress;
        // A write of one register at 40020 has end 40021, so the float's second register is
        // missing and the write gets 104.
        if (first + 1 >= end)
            return command_error::kIllegalRegisterCount;
        const float value = FloatFromRegisters(values[first - reg], values[first - reg + 1], false);
        // NaN and infinities are refused before the range test, because comparisons with NaN are
        // always false.
        if (!std::isfinite(value))
            return command_error::kIllegalValue;
        if (check.kind == ValueCheck::Kind::Range) {
            if (value > check.max)
                return command_error::kOverRange;
            if (value < check.min)
                return command_error::kUnderRange;
        } else if (value != std::trunc(value) || value < 0.0F ||
                   value >= static_cast<float>(check.choices)) {
            // With 3 choices, only 0, 1 and 2 pass; 2.5 and 3 are refused.
            return command_error::kChoiceNotAvailable;
        }
    }
    return 0;
}

std::uint16_t Instrument::Register(int reg) const {
    std::lock_guard lock(mutex_);
    return Get(reg);
}

void Instrument::SetRegister(int reg, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    Put(reg, value);
}

float Instrument::Float(int reg) const {
    std::lock_guard lock(mutex_);
    return GetFloat(reg);
}

void Instrument::SetFloat(int reg, float value) {
    std::lock_guard lock(mutex_);
    PutFloat(reg, value);
}

std::vector<RegisterWrite> Instrument::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<CoilWrite> Instrument::CoilWrites() const {
    std::lock_guard lock(mutex_);
    return coils_;
}

std::vector<RegisterRead> Instrument::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

void Instrument::ClearLog() {
    std::lock_guard lock(mutex_);
    reads_.clear();
    writes_.clear();
    coils_.clear();
}

std::uint16_t Instrument::Get(int reg) const {
    // Out of bank reads 0 and writes are dropped, so GetFloat and PutFloat at kLastRegister do not
    // overrun.
    return InBank(reg, 1) ? bank_[Index(reg)] : 0;
}

void Instrument::Put(int reg, std::uint16_t value) {
    if (InBank(reg, 1))
        bank_[Index(reg)] = value;
}

float Instrument::GetFloat(int reg) const {
    return FloatFromRegisters(Get(reg), Get(reg + 1), false);
}

void Instrument::PutFloat(int reg, float value) {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    FloatToRegisters(value, first, second, false);
    Put(reg, first);
    Put(reg + 1, second);
}

void Instrument::PutScaled(int reg, double value, int decimals) {
    // For example, -2.25 with 1 decimal scales to -22.5, which rounds away from zero to -23. The
    // clamp keeps the int32 cast defined for huge values.
    const double scaled = std::round(value * std::pow(10.0, decimals));
    const double limited = std::clamp(scaled, double{std::numeric_limits<std::int32_t>::min()},
                                      double{std::numeric_limits<std::int32_t>::max()});
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    Int32ToRegisters(static_cast<std::int32_t>(limited), high, low);
    Put(reg, high);
    Put(reg + 1, low);
    Put(reg + 2, static_cast<std::uint16_t>(decimals));
}

int Instrument::TakeReplyDelayMs() {
    std::lock_guard lock(mutex_);
    // Taking the delay clears it, so a delay set while serving one request does not carry over to
    // the next.
    const int delay = replyDelayMs_;
    replyDelayMs_ = 0;
    return delay;
}

} // namespace pondix::sim
