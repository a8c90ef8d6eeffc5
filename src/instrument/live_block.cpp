/*
 * Turns one read of the live register block into what a window shows. ReadLiveBlock polls the
 * registers and keeps them only on success. ClassifyLiveBlock then checks, in this order, the
 * read, the family of the type register against the window's rule, and the state and status,
 * yielding a condition, texts and weight validity. ScaledText and DisplayedWeightOf format
 * fixed-point values held in three consecutive registers.
 */
#include "instrument/live_block.h"

#include "comm/serial_comm.h"
#include "instrument/commands.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"

#include <cstdio>

namespace pondix {
namespace {

// String id shown as the status after a failed read.
constexpr int kCommunicationErrorText = 10030;

// The scaled value's text, at least width characters wide; not valid for decimals above 6.
DisplayedWeight ScaledField(std::uint16_t high, std::uint16_t low, std::uint16_t decimals,
                            int width) {
    DisplayedWeight field;
    const ScaledResult scaled = ScaledValue(high, low, decimals);
    field.valid = scaled.valid;
    if (!scaled.valid) {
        field.text = kIllegalDecimals;
        return field;
    }
    char text[64];
    // Width 0 gives the shortest field; e.g. a raw value of 12345 with decimals 2 prints 123.45,
    // padded on the left up to width.
    std::snprintf(text, sizeof text, "%*.*f", width, static_cast<int>(decimals), scaled.value);
    field.text = text;
    return field;
}

} // namespace

std::uint16_t LiveBlock::At(int reg) const {
    const int index = reg - reg::kLiveBlock;
    // Negative or past-the-end indexes give 0, so after a failed read, with its registers cleared,
    // every register reads 0.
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
    // Status is judged only in state 2, e.g. state 6 with status 97 is not inoperable.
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
    // An unknown type code maps to Family::None, which none of kOrvRule, kZunRule or kMivRule
    // uses, so it counts as another family.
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
    // Weights are valid for status 0, and for the calibration-resistor status only when the rule
    // allows it; an inoperable state leaves this flag as computed.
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
    return ScaledField(high, low, decimals, 0).text;
}

DisplayedWeight DisplayedWeightOf(const LiveBlock& block, int width) {
    const bool net = block.Bit(reg::kWeightBits, reg::kNetModeBit);
    const int first = net ? reg::kNet : reg::kGross;
    DisplayedWeight weight =
        ScaledField(block.At(first), block.At(first + 1), block.At(first + 2), width);
    weight.net = net;
    return weight;
}

} // namespace pondix
