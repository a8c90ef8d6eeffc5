/*
 * Live reads for the calibration, shunt and Diagnostics pages. Most use Silent exchanges and turn
 * a failed read into dashes, an empty optional or a false flag rather than a message. Block reads
 * fetch the live block from its start. LiveScaled picks a value, its scale and its decimals out of
 * three consecutive registers by their offsets in that block. ResistorGuard turns successive live
 * readings into switch-off signals, and EndForcing writes zeros to the test outputs.
 */
#include "setup/calibration_live.h"

#include "instrument/commands.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace pondix {
namespace {

// A scaled value of a block read from the start of the live block, "%8.*f" with its decimals.
std::optional<std::string> LiveScaled(const std::vector<std::uint16_t>& block, int reg) {
    // reg::Offset turns a register number into its index in the block read from reg::kLiveBlock,
    // so the block must reach reg + 2.
    const auto at = [&](int r) { return block[static_cast<std::size_t>(reg::Offset(r))]; };
    const ScaledResult scaled = ScaledValue(at(reg), at(reg + 1), at(reg + 2));
    if (!scaled.valid)
        return std::nullopt;
    char text[64];
    // The third register gives the decimals. For example, 2 decimals and a value of 12.5 give "
    // 12.50", padded to a width of 8.
    std::snprintf(text, sizeof text, "%8.*f", static_cast<int>(at(reg + 2)), scaled.value);
    return std::string(text);
}

std::size_t DiagnosticsIndex(int testRegister) {
    // Each diagnostics float takes two registers, so a test register 4 past the block start is
    // index 2.
    return static_cast<std::size_t>((testRegister - reg::kDiagnosticsBlock) / 2);
}

} // namespace

CalibrationLive ReadCalibrationLive(CSerialComm& comm, int address) {
    CalibrationLive live{kSetUpDashes, kSetUpDashes};
    std::vector<std::uint16_t> block(reg::kCalibrationLiveCount);
    if (comm.ReadRegisters(address, reg::kLiveBlock, reg::kCalibrationLiveCount, Exchange::Silent(),
                           block.data()) != kModbusOk)
        return live;
    live.ok = true;
    live.status = block[reg::Offset(reg::kStatus)];
    // Outside remote set-up, gross and signal stay dashes, but ok and status still tell
    // ResistorGuard what was seen.
    if (live.status != status::kRemoteSetUp)
        return live;
    live.gross = LiveScaled(block, reg::kGross).value_or(kSetUpDashes);
    live.signal = LiveScaled(block, reg::kSignal).value_or(kSetUpDashes);
    return live;
}

bool ResistorGuard::Tick(const CalibrationLive& live) {
    if (live.ok && live.status == status::kRemoteSetUp) {
        countdown_ = 0;
        return false;
    }
    // With countdown_ at 0, the first resistor reading fires at once and sets 10. The next ten
    // resistor ticks count it down to 0, so the next switch-off comes on the eleventh tick. A
    // remote set-up reading clears the countdown, and any other reading only counts down.
    if (live.ok && live.status == status::kCalibrationResistor && countdown_ <= 0) {
        countdown_ = kResistorRetryTicks;
        return true;
    }
    if (countdown_ > 0)
        --countdown_;
    return false;
}

std::optional<int> ReadCalibrationStatus(CSerialComm& comm, int address, int reg) {
    float value = 0.0F;
    if (comm.ReadFloats(address, reg, 1, Exchange::Silent(), &value) != kModbusOk)
        return std::nullopt;
    return TruncatedInteger(value);
}

ShuntSignal ReadShuntSignal(CSerialComm& comm, int address) {
    std::vector<std::uint16_t> block(reg::kShuntLiveCount);
    if (comm.ReadRegisters(address, reg::kLiveBlock, reg::kShuntLiveCount, Exchange::Silent(),
                           block.data()) != kModbusOk ||
        block[reg::Offset(reg::kStatus)] != status::kCalibrationResistor)
        return {false, kSetUpDashes};
    const std::optional<std::string> signal = LiveScaled(block, reg::kSignal);
    if (!signal)
        return {false, kSetUpDashes};
    return {true, *signal};
}

std::optional<std::uint16_t> ReadStatusCode(CSerialComm& comm, int address) {
    std::uint16_t code = 0;
    if (comm.ReadRegisters(address, reg::kStatus, 1, Exchange::Silent(), &code) != kModbusOk)
        return std::nullopt;
    return code;
}

DiagnosticsReading ReadDiagnostics(CSerialComm& comm, int address) {
    DiagnosticsReading reading;
    reading.ok = comm.ReadFloats(address, reg::kDiagnosticsBlock, reg::kDiagnosticsFloats,
                                 Exchange::Poll(), reading.values.data()) == kModbusOk;
    if (!reading.ok)
        reading.values.fill(0.0F);
    return reading;
}

std::array<std::string, 5> DiagnosticsTexts(const DiagnosticsReading& reading, int decimals) {
    std::array<std::string, 5> texts;
    if (!reading.ok) {
        texts.fill(kSetUpDashes);
        return texts;
    }
    const std::size_t analogue = DiagnosticsIndex(reg::kTestAnalogue);
    // The entries before the analogue test output are switch states, and a magnitude of at least
    // 1.0 counts as On. So 0.5 and -0.3 show Off, while -1.0 shows On.
    for (std::size_t i = 0; i < analogue; ++i)
        texts[i] = LoadString(std::fabs(reading.values[i]) >= 1.0F ? str::kOn : str::kOff);
    char text[64];
    // The forced analogue output uses the caller's decimals; for example, 2 decimals turn 4.0F
    // into "4.00".
    std::snprintf(text, sizeof text, "%.*f", decimals,
                  static_cast<double>(reading.values[analogue]));
    texts[analogue] = text;
    return texts;
}

int TestRelayIndex(const DiagnosticsReading& reading, int testRegister) {
    if (!reading.ok)
        return 0;
    return ChoiceIndex(reading.values[DiagnosticsIndex(testRegister)]);
}

void EndForcing(CSerialComm& comm, int address, OwnerHandle owner) {
    const Exchange how{3, 0, false, owner};
    for (const int reg : {reg::kTestRelay1, reg::kTestRelay2, reg::kTestAnalogue}) {
        const float zero = 0.0F;
        // Only kNoResponse stops the loop. Any other failed write moves on, so the remaining
        // outputs are still set back to 0.0.
        if (comm.WriteFloats(address, reg, 1, how, &zero) == kNoResponse)
            return;
    }
}

} // namespace pondix
