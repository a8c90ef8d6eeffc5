#pragma once
// What the ORV and ZUN set-up sheets share: pages with the same controls over slots that lie
// elsewhere in each family (General, Calibration, Diagnostics, Special menu), the calibration
// layout by the calibration type's slot, and the rules that read their slots from the rows.
#include "setup/setup_page_rows.h"

#include <array>
#include <span>

namespace pondix {

inline constexpr std::size_t kGeneralRowCount = 7;
inline constexpr std::size_t kCalibrationLeftRowCount = 6;
inline constexpr std::size_t kCalibrationPageRowCount =
    kCalibrationLeftRowCount + kCalibrationRowCount;
inline constexpr std::size_t kSpecialRowCount = 10;
inline constexpr std::size_t kDiagnosticsRowCount = 5;

// Language, start mode, display contrast, zero function, more views, security lock and password
// from firstSlot on.
std::array<PageRow, kGeneralRowCount> GeneralRows(int firstSlot);
// Measurement unit, resolution, capacity, mains frequency, digital bandwidth and calibration type
// from firstSlot on, then the nine calibration rows.
std::array<PageRow, kCalibrationPageRowCount> CalibrationRows(int firstSlot);
// The calibration rows of a family whose calibration slots follow its calibration type slot:
// conversion factor, number of transducers, rated load, four rated outputs, the two points'
// values and signals, set zero and zero offset.
CalibrationDef CalibrationLayoutAfter(int calibrationTypeSlot);
// The ten special parameters from firstSlot on.
std::array<PageRow, kSpecialRowCount> SpecialRows(int firstSlot);
// The inputs and test outputs of the instrument.
const std::array<PageRow, kDiagnosticsRowCount>& DiagnosticsRows();

// The slots of the General page's rules.
struct GeneralSlots {
    int displayContrast;
    int securityLock;
    int password;
};
// General: the password is never shown; it applies only with the security lock on. An ORV 5P has
// no display contrast.
void ApplyGeneralRule(const CSetUpModel& model, const PageContext& context,
                      std::vector<RowView>& rows, const GeneralSlots& slots);
// The slots of the Communication page's rules.
struct SerialPortSlots {
    int mode; // the serialport mode
    int baudRate;
    int dataFormat;
    int address;
    std::span<const int> display; // the external display rows
};
// Communication: the serialport mode decides which of the baud rate, data format, instrument
// address and external display rows apply.
void ApplySerialPortRule(const CSetUpModel& model, std::vector<RowView>& rows,
                         const SerialPortSlots& slots);
// Special menu: only as many rows as the instrument has special parameters.
void SpecialMenuRule(const CSetUpModel& model, const PageContext& context,
                     std::vector<RowView>& rows);

} // namespace pondix
