#pragma once
// Command coils and status codes that more than one feature names.
#include <cstdint>

namespace pondix {

namespace cmd {
inline constexpr int kShuntOff = 11; // disconnects the calibration resistor
inline constexpr int kShuntOn = 12;  // connects it
} // namespace cmd

namespace status {
inline constexpr std::uint16_t kRemoteSetUp = 1;          // "Instrument in REMOTE set-up state"
inline constexpr std::uint16_t kCalibrationResistor = 19; // "Calibration resistor connected"
} // namespace status

} // namespace pondix
