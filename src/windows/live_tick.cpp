/*
 * Works out what the ORV and ZUN windows show from one live block, without touching a window.
 * ClassifyLiveBlock with the family's rule gives the state, status, operability and whether the
 * weights are valid. TransmitterPart fills the fields both families share, and each family's
 * function adds its weights. The caller keeps the program-text countdown: it passes in the
 * previous tick's nextCountdown, and StepRefreshCountdown decides from it whether this tick reads
 * the program text.
 */
#include "windows/live_tick.h"

#include "instrument/register_formats.h"
#include "resources/string_table.h"

namespace pondix {
namespace {

constexpr int kRelayOnText = 10100;
constexpr int kRelayOffText = 10101;
constexpr int kGrossText = 300;
constexpr int kNetText = 301;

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
    // When the instrument cannot be operated, the values show kNotRead and analogueUnit stays
    // empty. The countdown goes back to 0, so the program text is read again on the first operable
    // tick.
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
        tick.analogueUnit = block.Bit(reg::kOutputBits, reg::kVoltageOutputBit) ? "V" : "mA";
        tick.level1 = ScaledText(block, reg::kLevel1);
        tick.level2 = ScaledText(block, reg::kLevel2);
        tick.serialNumber = SerialNumberText(block.At(reg::kSerialHigh), block.At(reg::kSerialLow));
        // With period 10, a countdown of 0 reads the text and returns 10. The next ten ticks count
        // down from 10 to 1 without reading, and the eleventh, at 0, reads again.
        const RefreshStep step = StepRefreshCountdown(countdown, kProgramRefreshTicks);
        tick.program = step.refresh ? ProgramTextStep::Read : ProgramTextStep::Keep;
        tick.nextCountdown = step.nextCountdown;
        tick.relay1 = RelayText(block.Bit(reg::kOutputBits, reg::kRelay1Bit));
        tick.relay2 = RelayText(block.Bit(reg::kOutputBits, reg::kRelay2Bit));
        tick.buttonsEnabled = true;
    }
    // The input signal depends on whether the weights are valid, not on operability, so it can
    // show a value while the buttons are disabled.
    tick.inputSignal = status.weightsValid ? ScaledText(block, reg::kSignal) : kNotRead;
    return tick;
}

} // namespace

RefreshStep StepRefreshCountdown(int countdown, int period) {
    // A negative countdown reads like zero.
    if (countdown <= 0)
        return {true, period};
    return {false, countdown - 1};
}

OrvTick OrvLiveTick(const LiveBlock& block, int programCountdown) {
    const LiveStatus status = ClassifyLiveBlock(block, kOrvRule);
    OrvTick tick;
    // Assigning through the base reference copies only the shared part, and the family's own
    // fields are filled after it.
    static_cast<TransmitterTick&>(tick) = TransmitterPart(block, status, programCountdown);
    tick.weight = status.weightsValid ? ScaledText(block, reg::kGross) : kNotRead;
    return tick;
}

ZunTick ZunLiveTick(const LiveBlock& block, int programCountdown, bool grossShown) {
    const LiveStatus status = ClassifyLiveBlock(block, kZunRule);
    ZunTick tick;
    static_cast<TransmitterTick&>(tick) = TransmitterPart(block, status, programCountdown);
    // The previous tick's flag is kept whenever the early return below is taken.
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
    const DisplayedWeight displayed = DisplayedWeightOf(block);
    tick.displayedWeight = displayed.text;
    tick.grossNetLabel = LoadString(displayed.net ? kNetText : kGrossText);
    // While the weights are valid, the flag follows the instrument's own mode, so the next GRNET
    // press switches away from the mode shown.
    tick.grossShown = !displayed.net;
    tick.keysEnabled = true;
    return tick;
}

} // namespace pondix
