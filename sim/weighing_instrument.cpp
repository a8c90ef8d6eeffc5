/*
 * Simulates a weighing instrument on top of StandardInstrument. The gross weight is worked out
 * from load_, a decaying settling swing, an optional slow sinusoidal swing, two zero offsets and a
 * noise sample that changes every 100 ms. OnAdvance moves simulated time forward and puts on
 * planned loads. RefreshLive writes the weights, status bits, relays, analogue output and signal
 * into registers. OnCommand handles the operator keys and the calibration resistor. CheckWrite,
 * OnWritten and OnSetupChanged keep the calibration points, set zero and ORV levels in step with
 * the set-up registers. The public setters lock mutex_, but these hooks take no lock themselves.
 */
#include "sim/families.h"

#include "instrument/register_formats.h"
#include "sim/miv_instrument.h"
#include "sim/type_profiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pondix::sim {

namespace {

constexpr double kRatedOutputMvPerV = 2.0;
constexpr double kZeroLimitOfCapacity = 0.02;
constexpr int kNoisePeriodMs = 100;
// A load put on the scale swings this many times and dies down to exp(-kSettleDamping) of its
// first step before it counts as settled.
constexpr double kSettleSwings = 3.0;
constexpr double kSettleDamping = 5.0;
// The extra signal of the connected calibration resistor.
constexpr double kShuntSignalMvPerV = 1.0;
// A decimals register no scaled value can have: the value is not valid.
constexpr std::uint16_t kInvalidDecimals = 0xFF;
// Statuses of a signal the instrument cannot measure: underload, and the transducer and internal
// signal errors. Weights and signal are then not valid.
bool SignalLost(std::uint16_t code) {
    // Status codes 10-15 and 20-24 count as lost signals, as does underload.
    return code == status::kUnderload || (code >= 10 && code <= 15) || (code >= 20 && code <= 24);
}

} // namespace

// random_ is seeded from the serial number, so the noise sequence repeats for a given serial.
WeighingInstrument::WeighingInstrument(const TypeProfile& profile, int address)
    : StandardInstrument(profile, address), load_(profile.weight), capacity_(profile.capacity),
      decimals_(profile.decimals), random_(SerialNumber()) {
    if (profile.operatorKeys) {
        for (const int coil : {command::kTare, command::kZero, command::kGross, command::kNet})
            DefineCommand(coil);
    }
    // This runs before PutDeliveredLevels because non-ORV levels are worked out from capacity_,
    // which is corrected here when it is not positive.
    SetCapacity(profile.capacity);
    PutDeliveredLevels();
    // Starts the noise at -2 to 2 digits; SetNoise later sets it to 0.
    noiseSample_ = static_cast<int>(random_() % 5) - 2;
    if (Calibration() != nullptr) {
        for (const int coil : {command::kShuntOff, command::kShuntOn})
            DefineCommand(coil);
        DefineArea(reg::kDigitalInput1, reg::kDiagnosticsCount, true);
        AddChoice(reg::kTestRelay1, 2);
        AddChoice(reg::kTestRelay2, 2);
        AddFloatRange(reg::kTestAnalogue, -25.0F, 25.0F);
    }
}

const WeighingInstrument::CalibrationSlots* WeighingInstrument::Calibration() const {
    static constexpr CalibrationSlots kOrv = {40, 41, 42, 43, 44, 45};
    static constexpr CalibrationSlots kZun = {47, 48, 49, 50, 51, 52};
    // The MIV's first two of its six points; set zero and zero offset after the shunt signal.
    static constexpr CalibrationSlots kMiv = {41, 42, 47, 48, 55, 56};
    const std::uint16_t type = Profile().typeCode;
    if (IsOrvType(type))
        return &kOrv;
    if (type == kMiv3TypeCode)
        return &kMiv;
    // The ZUN calibration applies only when its set-up reaches slot 52 (the zero offset). The zun3
    // profile has 53 slots, so it does.
    if (type == kZun3TypeCode && Profile().normalSetupCount > kZun.zeroOffset)
        return &kZun;
    return nullptr;
}

void WeighingInstrument::SetDigitalInput(int input, bool on) {
    std::lock_guard lock(mutex_);
    PutFloat(input == 2 ? reg::kDigitalInput2 : reg::kDigitalInput1, on ? 1.0F : 0.0F);
}

void WeighingInstrument::SetCalibrationDelay(int ms) {
    std::lock_guard lock(mutex_);
    calibrationDelayMs_ = std::max(0, ms);
}

bool WeighingInstrument::ShuntConnected() const {
    std::lock_guard lock(mutex_);
    return shunt_;
}

double WeighingInstrument::CalibrationZero() const {
    std::lock_guard lock(mutex_);
    return calibrationZero_;
}

double WeighingInstrument::SignalNow() const {
    // For example, 500 on a 1000 capacity gives 2*500/1000 = 1.0 mV/V, or 2.0 with the resistor
    // connected. Callers must already hold the lock.
    return kRatedOutputMvPerV * GrossNow() / capacity_ + (shunt_ ? kShuntSignalMvPerV : 0.0);
}

// Writes to the inputs are refused; a second calibration point must have a larger signal than
// the first.
std::uint16_t WeighingInstrument::CheckWrite(int reg, int count, const std::uint16_t* values) {
    // A restore stores the calibration as the file has it: no point is measured.
    const CalibrationSlots* slots = state_ == state::kRemoteRestore ? nullptr : Calibration();
    if (slots != nullptr) {
        // Refuses any write that overlaps the range from kDigitalInput1 up to kTestRelay1.
        if (reg < reg::kTestRelay1 && reg + count > reg::kDigitalInput1)
            return command_error::kIllegalStartAddress;
        // Point 2 is refused unless the present signal is above the signal stored for point 1.
        if (Touches(reg, count, SlotRegister(slots->point2Value)) &&
            SignalNow() <= GetFloat(SlotRegister(slots->point1Signal)))
            return command_error::kIllegalCalibrationDirection;
    }
    return StandardInstrument::CheckWrite(reg, count, values);
}

void WeighingInstrument::PutDeliveredLevels() {
    const TypeProfile& profile = Profile();
    const auto slotValue = [&](int slot) {
        // A slot beyond the type's set-up count reads as 0.
        return profile.normalSetupCount > slot ? GetFloat(reg::kFirstNormalSetup + 2 * slot) : 0.0F;
    };
    // The ORV's levels start as its set-up has them; the others at half and most of capacity.
    const bool orv = IsOrvType(profile.typeCode);
    // For a non-ORV type with capacity 2000, the levels become 1000 and 1600.
    PutFloat(reg::kLevel1, orv ? slotValue(1) : static_cast<float>(capacity_ * 0.5));
    PutFloat(reg::kLevel2, orv ? slotValue(5) : static_cast<float>(capacity_ * 0.8));
}

void WeighingInstrument::ResetSetUp() {
    StandardInstrument::ResetSetUp();
    PutDeliveredLevels();
}

void WeighingInstrument::SetWeight(double gross) {
    std::lock_guard lock(mutex_);
    // load_ holds the raw load including both offsets, so the gross shows the given value. The
    // settling state is left as it is.
    load_ = gross + zeroOffset_ + calibrationZero_;
}

double WeighingInstrument::Weight() const {
    std::lock_guard lock(mutex_);
    return GrossNow();
}

void WeighingInstrument::SetDecimals(int decimals) {
    std::lock_guard lock(mutex_);
    decimals_ = std::clamp(decimals, 0, 9);
}

int WeighingInstrument::Decimals() const {
    std::lock_guard lock(mutex_);
    return decimals_;
}

void WeighingInstrument::SetCapacity(double capacity) {
    std::lock_guard lock(mutex_);
    // A capacity of 0 or less becomes 1, which keeps every division by capacity_ finite.
    capacity_ = capacity > 0.0 ? capacity : 1.0;
    if (Profile().levelEntry) {
        const auto limit = static_cast<float>(capacity_);
        // Only types with level entry limit levels to plus or minus capacity.
        AddFloatRange(reg::kLevel1, -limit, limit);
        AddFloatRange(reg::kLevel2, -limit, limit);
    }
}

void WeighingInstrument::SetNetMode(bool on) {
    std::lock_guard lock(mutex_);
    netMode_ = on;
}

bool WeighingInstrument::NetMode() const {
    std::lock_guard lock(mutex_);
    return netMode_;
}

void WeighingInstrument::SetTare(double tare) {
    std::lock_guard lock(mutex_);
    tare_ = tare;
}

double WeighingInstrument::Tare() const {
    std::lock_guard lock(mutex_);
    return tare_;
}

void WeighingInstrument::SetMotion(bool on) {
    std::lock_guard lock(mutex_);
    motion_ = on;
}

void WeighingInstrument::SetNoise(int digits) {
    std::lock_guard lock(mutex_);
    noiseDigits_ = std::max(0, digits);
    noiseSample_ = 0;
}

void WeighingInstrument::SetSwing(double amplitude, int periodMs) {
    std::lock_guard lock(mutex_);
    swingAmplitude_ = amplitude;
    swingPeriodMs_ = std::max(1, periodMs);
}

void WeighingInstrument::PutLoad(double gross, int settleMs) {
    std::lock_guard lock(mutex_);
    StartLoad(gross, settleMs);
}

void WeighingInstrument::PlanLoad(std::int64_t atMs, double gross, int settleMs) {
    std::lock_guard lock(mutex_);
    const PlannedLoad planned{atMs, gross, settleMs};
    // upper_bound keeps plannedLoads_ sorted by time, with equal times in the order they were
    // planned. OnAdvance relies on this because it takes loads only from the front.
    const auto later = std::upper_bound(
        plannedLoads_.begin(), plannedLoads_.end(), atMs,
        [](std::int64_t time, const PlannedLoad& each) { return time < each.atMs; });
    plannedLoads_.insert(later, planned);
}

bool WeighingInstrument::Settling() const {
    std::lock_guard lock(mutex_);
    return SettlingOffset() != 0.0;
}

std::int64_t WeighingInstrument::TimeMs() const {
    std::lock_guard lock(mutex_);
    return timeMs_;
}

// The swing starts from the weight shown now (without noise), so a load put on while another
// still settles moves on from where the scale is.
void WeighingInstrument::StartLoad(double gross, int settleMs) {
    // Example: the scale is settled at 100 and 300 is put on. settleStep_ becomes -200, so the
    // shown weight starts at 100 and swings in towards 300.
    const double before = load_ + SettlingOffset();
    load_ = gross + zeroOffset_ + calibrationZero_;
    settleStep_ = before - load_;
    // A settling time of 0 makes SettlingOffset return 0 at once.
    settleMs_ = std::max(0, settleMs);
    settleStartMs_ = timeMs_;
}

double WeighingInstrument::SettlingOffset() const {
    const std::int64_t since = timeMs_ - settleStartMs_;
    // Returning here before the division also covers settleMs_ being 0. After the settling time
    // the offset is exactly 0, so Settling() and the motion bit clear.
    if (settleStep_ == 0.0 || since >= settleMs_)
        return 0.0;
    const double t = static_cast<double>(since) / settleMs_;
    // Example with a step of -200 at t = 0.5: exp(-2.5) is about 0.082 and cos(3π) is -1, giving
    // about +16.4.
    return settleStep_ * std::exp(-kSettleDamping * t) *
           std::cos(2.0 * std::numbers::pi * kSettleSwings * t);
}

bool WeighingInstrument::InMotion() const {
    return motion_ || SettlingOffset() != 0.0;
}

void WeighingInstrument::SetAnalogueVoltage(bool on) {
    std::lock_guard lock(mutex_);
    voltage_ = on;
}

void WeighingInstrument::SetLevel(int level, float value) {
    std::lock_guard lock(mutex_);
    PutFloat(level == 2 ? reg::kLevel2 : reg::kLevel1, value);
}

float WeighingInstrument::Level(int level) const {
    std::lock_guard lock(mutex_);
    return GetFloat(level == 2 ? reg::kLevel2 : reg::kLevel1);
}

double WeighingInstrument::Digit() const {
    // 2 decimals give a digit of 0.01.
    return std::pow(10.0, -decimals_);
}

double WeighingInstrument::GrossNow() const {
    // With the demo ORV's swing of 350 over 40000 ms, the swing at 10000 ms is +350, so a weight
    // set to 600 shows 950.
    const double swing =
        swingAmplitude_ == 0.0
            ? 0.0
            : swingAmplitude_ *
                  std::sin(2.0 * std::numbers::pi * static_cast<double>(timeMs_) / swingPeriodMs_);
    return load_ + SettlingOffset() + swing - zeroOffset_ - calibrationZero_ +
           noiseSample_ * Digit();
}

void WeighingInstrument::OnAdvance(std::int64_t elapsedMs) {
    StandardInstrument::OnAdvance(elapsedMs);
    timeMs_ += elapsedMs;
    std::size_t due = 0;
    while (due < plannedLoads_.size() && plannedLoads_[due].atMs <= timeMs_) {
        const PlannedLoad& planned = plannedLoads_[due++];
        // Put on when it was due, even if the bus's time has jumped past it.
        const std::int64_t now = timeMs_;
        // Settling starts at the due time, so a load due at 1000 that is applied at 1500 is
        // already 500 ms into its settling. The max keeps a load put on later from starting before
        // that one.
        timeMs_ = std::max(planned.atMs, settleStartMs_);
        StartLoad(planned.gross, planned.settleMs);
        timeMs_ = now;
    }
    // All applied loads are removed in one erase after the loop, so the index into the vector
    // stays valid while it runs.
    plannedLoads_.erase(plannedLoads_.begin(), plannedLoads_.begin() + static_cast<long>(due));
    sinceNoiseMs_ += elapsedMs;
    if (sinceNoiseMs_ < kNoisePeriodMs)
        return;
    // The noise is drawn again at most once per advance, and the remainder is kept: after 250 ms
    // it is drawn once and 50 ms carry over.
    sinceNoiseMs_ %= kNoisePeriodMs;
    if (noiseDigits_ > 0) {
        const auto span = static_cast<unsigned>(2 * noiseDigits_ + 1);
        // noiseDigits_ = 2 gives a span of 5, so samples run from -2 to 2 digits.
        noiseSample_ = static_cast<int>(random_() % span) - noiseDigits_;
    }
}

std::uint16_t WeighingInstrument::OnCommand(int coil, bool on) {
    if (coil == command::kStart || coil == command::kEnterRemoteSetup ||
        coil == command::kEnterRemoteRestore || coil == command::kSaveAndExitSetup ||
        coil == command::kExitSetupWithoutSave || coil == command::kCheckSetup || !on) {
        const std::uint16_t refusal = StandardInstrument::OnCommand(coil, on);
        if (state_ != state::kRemoteSetup)
            shunt_ = false;
        return refusal;
    }
    // The calibration resistor is connected in remote set-up only; it goes when the mode ends.
    if (coil == command::kShuntOff) {
        shunt_ = false;
        return 0;
    }
    if (coil == command::kShuntOn) {
        if (state_ != state::kRemoteSetup)
            return command_error::kWrongState;
        shunt_ = true;
        return 0;
    }
    // The operator keys work from the normal display only.
    if (state_ != state::kNormal)
        return command_error::kRemoteOperationNotAllowed;
    switch (coil) {
    case command::kTare:
        return TakeTare();
    case command::kZero:
        return SetZero();
    case command::kGross:
        netMode_ = false;
        return 0;
    case command::kNet:
        return SwitchToNet();
    default:
        return 0;
    }
}

std::uint16_t WeighingInstrument::TakeTare() {
    if (InMotion())
        return command_error::kUnstableWeight;
    // The tare is rounded to whole digits: 123.456 at 2 decimals becomes 123.46.
    const double gross = std::round(GrossNow() / Digit()) * Digit();
    if (gross < 0.0)
        return command_error::kNegativeGrossTare;
    tare_ = gross;
    netMode_ = true;
    return 0;
}

std::uint16_t WeighingInstrument::SetZero() {
    if (InMotion())
        return command_error::kUnstableWeight;
    if (netMode_)
        return command_error::kInNetMode;
    const double gross = GrossNow();
    // With capacity 1000, zeroing is allowed only within plus or minus 20.
    if (std::abs(gross) > kZeroLimitOfCapacity * capacity_)
        return command_error::kOutsideZeroLimits;
    // The noise sample is left out, so after zeroing the gross shows only the noise.
    zeroOffset_ += gross - noiseSample_ * Digit();
    return 0;
}

std::uint16_t WeighingInstrument::SwitchToNet() {
    // Net mode needs a tare already taken or set.
    if (tare_ == 0.0)
        return command_error::kNetModeNotAllowed;
    netMode_ = true;
    return 0;
}

// The ORV keeps its levels in its set-up: a level written either way is the same value. A
// calibration point stores the signal measured at the moment; set zero makes the weight on the
// scale show the value written, through the zero offset. The calibration itself does not change
// how the simulated weight is shown.
void WeighingInstrument::OnWritten(int reg, int count) {
    StandardInstrument::OnWritten(reg, count);
    const CalibrationSlots* slots = state_ == state::kRemoteRestore ? nullptr : Calibration();
    if (slots != nullptr) {
        for (const auto& [value, signal] : {std::pair{slots->point1Value, slots->point1Signal},
                                            std::pair{slots->point2Value, slots->point2Signal}}) {
            if (Touches(reg, count, SlotRegister(value))) {
                // Each calibration point written records the signal at that moment and delays the
                // reply.
                PutFloat(SlotRegister(signal), static_cast<float>(SignalNow()));
                DelayReply(calibrationDelayMs_);
            }
        }
        if (Touches(reg, count, SlotRegister(slots->setZero))) {
            const double shown = GrossNow() - noiseSample_ * Digit();
            // Example: the scale shows 50.0 and 48.0 is written. calibrationZero_ grows by 2.0, so
            // the scale now shows 48.0, and the running total goes into the zero-offset slot.
            calibrationZero_ += shown - GetFloat(SlotRegister(slots->setZero));
            PutFloat(SlotRegister(slots->zeroOffset), static_cast<float>(calibrationZero_));
            DelayReply(calibrationDelayMs_);
        }
    }
    const bool orv = IsOrvType(Profile().typeCode);
    if (!orv)
        return;
    for (const auto& [entry, slot] : {std::pair{reg::kLevel1, kOrvLevel1ValueSlot},
                                      std::pair{reg::kLevel2, kOrvLevel2ValueSlot}}) {
        // Only a write that covers both registers of the level's float is copied into the set-up.
        if (reg <= entry && reg + count >= entry + 2)
            PutFloat(FirstNormalSetup() + 2 * slot, GetFloat(entry));
    }
}

void WeighingInstrument::OnSetupChanged() {
    if (const CalibrationSlots* slots = Calibration()) {
        // Written, restored or delivered: the zero offset is what the set-up holds.
        const float offset = GetFloat(SlotRegister(slots->zeroOffset));
        // A stored offset that is not finite, such as one written as raw registers, counts as 0.
        calibrationZero_ = std::isfinite(offset) ? offset : 0.0;
    }
    const bool orv = IsOrvType(Profile().typeCode);
    if (!orv)
        return;
    PutFloat(reg::kLevel1, GetFloat(FirstNormalSetup() + 2 * kOrvLevel1ValueSlot));
    PutFloat(reg::kLevel2, GetFloat(FirstNormalSetup() + 2 * kOrvLevel2ValueSlot));
}

void WeighingInstrument::RefreshLive() {
    const double digit = Digit();
    // Gross is rounded to whole digits before the zero bit, the relays and the scaled registers
    // use it.
    const double gross = std::round(GrossNow() / digit) * digit;
    const double net = gross - tare_;
    const float level1 = GetFloat(reg::kLevel1);
    const float level2 = GetFloat(reg::kLevel2);
    const bool relay1 = gross >= level1;
    const bool relay2 = gross >= level2;
    const double fraction = gross / capacity_;

    std::uint16_t weightBits = 0;
    // The zero bit is set when the gross is within half a digit of 0.
    if (std::abs(gross) < digit / 2)
        weightBits |= bits::kZero;
    if (netMode_)
        weightBits |= bits::kNetMode;
    if (InMotion())
        weightBits |= bits::kMotion;
    // A relay test forces the relay while it is set.
    const bool diagnostics = Calibration() != nullptr;
    const bool test1 = diagnostics && GetFloat(reg::kTestRelay1) >= 1.0F;
    const bool test2 = diagnostics && GetFloat(reg::kTestRelay2) >= 1.0F;
    std::uint16_t outputBits = 0;
    if (relay1 || test1)
        outputBits |= bits::kRelay1;
    if (relay2 || test2)
        outputBits |= bits::kRelay2;
    if (voltage_)
        outputBits |= bits::kVoltageOutput;
    Put(reg::kWeightBits, weightBits);
    Put(reg::kOutputBits, outputBits);
    Put(reg::kLevelStates,
        static_cast<std::uint16_t>(outputBits & (bits::kRelay1 | bits::kRelay2)));

    PutScaled(reg::kGross, gross, decimals_);
    PutScaled(reg::kNet, net, decimals_);
    const float forced = diagnostics ? GetFloat(reg::kTestAnalogue) : 0.0F;
    // A nonzero test value replaces the output. Otherwise, half of capacity gives 5.0 in voltage
    // mode and 4 + 16*0.5 = 12.0 in current mode.
    const double analogue = forced != 0.0F ? forced
                            : voltage_     ? std::clamp(10.0 * fraction, -10.5, 10.5)
                                           : std::clamp(4.0 + 16.0 * fraction, 0.0, 24.0);
    PutScaled(reg::kAnalogue, analogue, 3);
    PutScaled(reg::kSignal, SignalNow(), 4);
    // The resistor status takes priority. The remote set-up status shows only when status_ holds
    // nothing else.
    if (shunt_)
        Put(reg::kStatus, status::kCalibrationResistor);
    else if (status_ == 0 && state_ == state::kRemoteSetup)
        Put(reg::kStatus, status::kRemoteSetup);
    if (SignalLost(status_)) {
        for (const int scaled : {reg::kGross, reg::kNet, reg::kSignal})
            Put(scaled + 2, kInvalidDecimals);
    }
    PutScaled(reg::kLevel1Shown, level1, decimals_);
    PutScaled(reg::kLevel2Shown, level2, decimals_);
}

} // namespace pondix::sim
