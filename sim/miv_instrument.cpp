#include "sim/miv_instrument.h"

#include "instrument/register_formats.h"

#include <algorithm>
#include <cmath>

namespace pondix::sim {

namespace {

constexpr int kLevelRegisters = 2 * miv_reg::kLevelCount;
constexpr int kLevelsShownRegisters = 3 * miv_reg::kLevelCount;

int LevelEntry(int level) {
    return miv_reg::kLevelEntry + 2 * (std::clamp(level, 1, miv_reg::kLevelCount) - 1);
}

} // namespace

MivInstrument::MivInstrument(const TypeProfile& profile, int address)
    : WeighingInstrument(profile, address) {
    DefineArea(miv_reg::kLevelEntry, kLevelRegisters, true);
    DefineArea(miv_reg::kLevelsShown, kLevelsShownRegisters, false);
    DefineArea(miv_reg::kName, miv_reg::kNameRegisters, true);
    // As delivered: the levels at tenths of the capacity, the setpoints at a third and two thirds.
    const double capacity = profile.capacity;
    for (int level = 1; level <= miv_reg::kLevelCount; ++level) {
        const auto limit = static_cast<float>(capacity);
        AddFloatRange(LevelEntry(level), -limit, limit);
        PutFloat(LevelEntry(level), static_cast<float>(capacity * level / 10.0));
    }
    setpoints_[0] = capacity / 3.0;
    setpoints_[1] = capacity * 2.0 / 3.0;
    SetName("Scale " + std::to_string(address));
}

void MivInstrument::SetMivLevel(int level, float value) {
    std::lock_guard lock(mutex_);
    PutFloat(LevelEntry(level), value);
}

float MivInstrument::MivLevel(int level) const {
    std::lock_guard lock(mutex_);
    return GetFloat(LevelEntry(level));
}

void MivInstrument::SetSetpoint(int setpoint, double value) {
    std::lock_guard lock(mutex_);
    setpoints_[setpoint == 2 ? 1 : 0] = value;
}

void MivInstrument::SetName(const std::string& name) {
    std::lock_guard lock(mutex_);
    const std::vector<std::uint16_t> packed = PackText(name, miv_reg::kNameRegisters);
    for (int i = 0; i < miv_reg::kNameRegisters; ++i)
        Put(miv_reg::kName + i, packed[static_cast<std::size_t>(i)]);
}

std::string MivInstrument::Name() const {
    std::lock_guard lock(mutex_);
    std::uint16_t registers[miv_reg::kNameRegisters];
    for (int i = 0; i < miv_reg::kNameRegisters; ++i)
        registers[i] = Get(miv_reg::kName + i);
    return UnpackText(registers, miv_reg::kNameRegisters);
}

void MivInstrument::SetIoBusFaulty(bool faulty) {
    std::lock_guard lock(mutex_);
    ioBusFaulty_ = faulty;
}

void MivInstrument::SetWeightStatusBit15(bool on) {
    std::lock_guard lock(mutex_);
    bit15_ = on;
}

void MivInstrument::SetOptions(float options) {
    std::lock_guard lock(mutex_);
    PutFloat(miv_reg::kOptions, options);
}

void MivInstrument::RefreshLive() {
    WeighingInstrument::RefreshLive();
    const int decimals = Decimals();
    const double digit = std::pow(10.0, -decimals);
    const double gross = std::round(Weight() / digit) * digit;

    std::uint16_t states = 0;
    for (int level = 1; level <= miv_reg::kLevelCount; ++level) {
        const float value = GetFloat(LevelEntry(level));
        if (gross >= value)
            states = static_cast<std::uint16_t>(states | 1U << (level - 1));
        PutScaled(miv_reg::kLevelsShown + 3 * (level - 1), value, decimals);
    }
    Put(miv_reg::kLevelStates, states);
    PutScaled(miv_reg::kSetpoint1, setpoints_[0], decimals);
    PutScaled(miv_reg::kSetpoint2, setpoints_[1], decimals);

    std::uint16_t outputBits = Get(reg::kOutputBits);
    outputBits = static_cast<std::uint16_t>(ioBusFaulty_ ? outputBits | miv_bits::kIoBusFaulty
                                                         : outputBits & ~miv_bits::kIoBusFaulty);
    Put(reg::kOutputBits, outputBits);
    if (bit15_)
        Put(reg::kWeightBits,
            static_cast<std::uint16_t>(Get(reg::kWeightBits) | miv_bits::kWeightStatusBit15));
}

std::shared_ptr<MivInstrument> MakeMivInstrument(int address) {
    return std::dynamic_pointer_cast<MivInstrument>(MakeInstrument("miv3", address));
}

} // namespace pondix::sim
