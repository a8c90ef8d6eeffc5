#include "windows/live_tick.h"

#include "comm/serial_comm.h"
#include "instrument/commands.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"

#include <cstdio>

namespace pondix {
namespace {

constexpr int kCommunicationErrorText = 10030;
constexpr int kRelayOnText = 10100;
constexpr int kRelayOffText = 10101;
constexpr int kGrossText = 300;
constexpr int kNetText = 301;
constexpr int kRelay1Bit = 0;
constexpr int kRelay2Bit = 1;
constexpr int kNetModeBit = 6;
constexpr int kVoltageOutputBit = 11;

std::string RelayText(bool on) {
    return LoadString(on ? kRelayOnText : kRelayOffText);
}

// Steps 1 to 10 of a transmitter tick, common to ORV and ZUN: the state and status, and when the
// instrument can be operated, everything but the weights.
TransmitterTick TransmitterPart(const LiveBlock& block, const LiveStatus& status, int countdown) {
    TransmitterTick tick;
    tick.condition = status.condition;
    tick.stateText = status.stateText;
    tick.statusText = status.statusText;
    if (!status.Operable()) {
        tick.analogueOutput = kNotRead;
        tick.level1 = kNotRead;
        tick.level2 = kNotRead;
        tick.serialNumber = kNotRead;
        tick.relay1 = kNotRead;
        tick.relay2 = kNotRead;
        tick.program = ProgramTextStep::Blank;
        tick.nextCountdown = 0;
        tick.buttonsEnabled = false;
    } else {
        tick.analogueOutput = ScaledText(block, reg::kAnalogue);
        tick.analogueUnit = block.Bit(reg::kOutputBits, kVoltageOutputBit) ? "V" : "mA";
        tick.level1 = ScaledText(block, reg::kLevel1);
        tick.level2 = ScaledText(block, reg::kLevel2);
        tick.serialNumber = SerialNumberText(block.At(reg::kSerialHigh), block.At(reg::kSerialLow));
        const RefreshStep step = StepRefreshCountdown(countdown, kProgramRefreshTicks);
        tick.program = step.refresh ? ProgramTextStep::Read : ProgramTextStep::Keep;
        tick.nextCountdown = step.nextCountdown;
        tick.relay1 = RelayText(block.Bit(reg::kOutputBits, kRelay1Bit));
        tick.relay2 = RelayText(block.Bit(reg::kOutputBits, kRelay2Bit));
        tick.buttonsEnabled = true;
    }
    tick.inputSignal = status.weightsValid ? ScaledText(block, reg::kSignal) : kNotRead;
    return tick;
}

} // namespace

std::uint16_t LiveBlock::At(int reg) const {
    const int index = reg - reg::kLiveBlock;
    if (index < 0 || static_cast<std::size_t>(index) >= registers.size())
        return 0;
    return registers[static_cast<std::size_t>(index)];
}

LiveBlock ReadLiveBlock(CSerialComm& comm, int address, int count) {
    LiveBlock block;
    block.registers.assign(static_cast<std::size_t>(count), 0);
    block.readOk = comm.ReadRegisters(address, reg::kLiveBlock, count, Exchange::Poll(),
                                      block.registers.data()) == kModbusOk;
    if (!block.readOk)
        block.registers.clear(); // a failed read may have left a part of a reply behind
    return block;
}

bool IsInoperable(std::uint16_t state, std::uint16_t status) {
    if (state == kStateStartingUp || state == kStateFatalError || state == kStateBoot)
        return true;
    return state == kStateNormal && status >= 96 && status <= 99;
}

LiveStatus ClassifyLiveBlock(const LiveBlock& block, const LiveFamilyRule& rule) {
    LiveStatus status;
    if (!block.readOk) {
        status.condition = LiveCondition::CommunicationError;
        status.stateText = kNoStateText;
        status.statusText = LoadString(kCommunicationErrorText);
        return status;
    }
    if (FamilyOf(TypeIndex(block.At(reg::kType))) != rule.family) {
        status.condition = LiveCondition::WrongFamily;
        status.stateText = kNoStateText;
        status.statusText = LoadString(rule.wrongFamilyTextId);
        return status;
    }
    const std::uint16_t state = block.At(reg::kState);
    const std::uint16_t code = block.At(reg::kStatus);
    status.stateText = StateText(state);
    status.statusText = StatusText(code);
    status.weightsValid =
        code == 0 || (rule.calibrationResistorKeepsWeights && code == status::kCalibrationResistor);
    status.condition =
        IsInoperable(state, code) ? LiveCondition::Inoperable : LiveCondition::Operable;
    return status;
}

std::string ScaledText(const LiveBlock& block, int first) {
    return ScaledText(block.At(first), block.At(first + 1), block.At(first + 2));
}

std::string ScaledText(std::uint16_t high, std::uint16_t low, std::uint16_t decimals) {
    const ScaledResult scaled = ScaledValue(high, low, decimals);
    if (!scaled.valid)
        return kIllegalDecimals;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), scaled.value);
    return text;
}

RefreshStep StepRefreshCountdown(int countdown, int period) {
    if (countdown <= 0)
        return {true, period};
    return {false, countdown - 1};
}

OrvTick OrvLiveTick(const LiveBlock& block, int programCountdown) {
    const LiveStatus status = ClassifyLiveBlock(block, kOrvRule);
    OrvTick tick;
    static_cast<TransmitterTick&>(tick) = TransmitterPart(block, status, programCountdown);
    tick.weight = status.weightsValid ? ScaledText(block, reg::kGross) : kNotRead;
    return tick;
}

ZunTick ZunLiveTick(const LiveBlock& block, int programCountdown, bool grossShown) {
    const LiveStatus status = ClassifyLiveBlock(block, kZunRule);
    ZunTick tick;
    static_cast<TransmitterTick&>(tick) = TransmitterPart(block, status, programCountdown);
    tick.grossShown = grossShown;
    if (!status.weightsValid) {
        tick.displayedWeight = kNotRead;
        tick.grossWeight = kNotRead;
        tick.netWeight = kNotRead;
        tick.keysEnabled = false;
        return tick;
    }
    tick.grossWeight = ScaledText(block, reg::kGross);
    tick.netWeight = ScaledText(block, reg::kNet);
    const bool net = block.Bit(reg::kWeightBits, kNetModeBit);
    tick.displayedWeight = net ? tick.netWeight : tick.grossWeight;
    tick.grossNetLabel = LoadString(net ? kNetText : kGrossText);
    tick.grossShown = !net;
    tick.keysEnabled = true;
    return tick;
}

} // namespace pondix
