#pragma once
// What the calibration and Diagnostics pages and the shunt entry read live from the instrument
// while its set-up is open, and the forcing that must end when the Diagnostics page is left.
#include "comm/serial_comm.h"
#include "platform/owner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pondix {

// The gross weight and the input signal above the calibration rows: "----------" unless the read
// succeeded, the instrument is in remote set-up and the value is valid.
struct CalibrationLive {
    std::string gross;
    std::string signal;
    bool ok = false;          // the read succeeded
    std::uint16_t status = 0; // the status code it found
};
CalibrationLive ReadCalibrationLive(CSerialComm& comm, int address);

// A calibration resistor left connected is switched off at once and then about every
// kResistorRetryTicks live ticks while the instrument still reports it.
class ResistorGuard {
public:
    static constexpr int kResistorRetryTicks = 10;
    // One live tick: true when the resistor is to be switched off now.
    bool Tick(const CalibrationLive& live);

private:
    int countdown_ = 0;
};

// Which calibration points the instrument has not stored yet (a float truncated); nothing when
// the read failed.
std::optional<int> ReadCalibrationStatus(CSerialComm& comm, int address, int reg);

// The input signal measured with the calibration resistor connected: ready only when the read
// succeeded, the instrument says the resistor is connected and the signal is valid.
struct ShuntSignal {
    bool ready = false;
    std::string text;
};
ShuntSignal ReadShuntSignal(CSerialComm& comm, int address);
// The status register alone, silently; nothing when the read failed.
std::optional<std::uint16_t> ReadStatusCode(CSerialComm& comm, int address);

// The five floats of the Diagnostics page: the two digital inputs and the three test outputs.
struct DiagnosticsReading {
    bool ok = false;
    std::array<float, 5> values{};
};
DiagnosticsReading ReadDiagnostics(CSerialComm& comm, int address);
// The texts of the five rows ("On" or "Off", the forced output with its decimals), or dashes.
std::array<std::string, 5> DiagnosticsTexts(const DiagnosticsReading& reading, int decimals);
// A test relay's state as the list position of its Off/On choice: 0 after a failed read.
int TestRelayIndex(const DiagnosticsReading& reading, int testRegister);
// Sets the three test outputs back to 0.0, stopping when the instrument does not answer at all.
void EndForcing(CSerialComm& comm, int address, OwnerHandle owner);

} // namespace pondix
