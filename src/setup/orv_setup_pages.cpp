/*
 * Describes the seven pages of the ORV set-up sheet as tables of rows, together with the rules
 * that blank rows which do not apply under the current selectors. Each row ties a slot to its
 * label, value, unit and ">>" controls and gives its entry kind. The level, analogue output and
 * communication rows are listed here. The general, calibration, diagnostics and special-menu rows
 * come from shared builders given a starting slot. OrvSetUpPages hands the page table to the
 * sheet.
 */
#include "setup/orv_setup_pages.h"

#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "setup/orv_setup.h"
#include "setup/transmitter_pages.h"

#include <array>

namespace pondix {
namespace {

using E = RowEntry;
namespace s = orv_slot;

// slot, label, value, unit, ">>", entry
constexpr PageRow kLevelRows[] = {
    {s::kLevel1Source, 1045, 1020, 0, 1021, E::Choice},
    {s::kLevel1Value, 1041, 1008, 1038, 1022, E::Number},
    {s::kLevel1Hysteresis, 1042, 1001, 1037, 1023, E::Number},
    {s::kRelay1Source, 1047, 1028, 0, 1024, E::Choice},
    {s::kLevel2Source, 1048, 1029, 0, 1025, E::Choice},
    {s::kLevel2Value, 1043, 1009, 1039, 1026, E::Number},
    {s::kLevel2Hysteresis, 1044, 1003, 1040, 1027, E::Number},
    {s::kRelay2Source, 1049, 1030, 0, 1031, E::Choice},
};

// GeneralRows is given the language slot, the first slot of the General page.
const auto kGeneralRows = GeneralRows(s::kLanguage);

// The two adjust rows use the AnalogueAdjust entry and carry reg::kTestAnalogue in their last
// field. A unit id of 0 appears on each choice row.
constexpr PageRow kAnalogueRows[] = {
    {s::kAnalogueType, 1118, 1028, 0, 1029, E::Choice},
    {s::kRangeLow, 1050, 1033, 1039, 1030, E::Number},
    {s::kRangeHigh, 1051, 1034, 1049, 1031, E::Number},
    {s::kFixedAnalogue, 1052, 1027, 1053, 1032, E::Number},
    {s::kAnalogueBandwidth, 1066, 1035, 0, 1036, E::Choice},
    {s::kAnalogueLowAdjust, 1067, 1037, 1055, 1038, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
    {s::kAnalogueHighAdjust, 1068, 1040, 1056, 1041, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
};

// Every row except the instrument address is a choice. OrvCommRule passes these same slots to the
// shared serial-port rule.
constexpr PageRow kCommRows[] = {
    {s::kSerialPortMode, 1119, 1039, 0, 1038, E::Choice},
    {s::kBaudRate, 1067, 1035, 0, 1030, E::Choice},
    {s::kDataFormat, 1068, 1027, 0, 1031, E::Choice},
    {s::kInstrumentAddress, 1048, 1036, 0, 1032, E::Number},
    {s::kExtDisplayFormat, 1046, 1028, 0, 1033, E::Choice},
};

const auto kCalibRows = CalibrationRows(s::kMeasurementUnit);
// CalibrationLayoutAfter is given the calibration-type slot. The layout is attached only to the
// Calibration page.
const CalibrationDef kOrvCalibration = CalibrationLayoutAfter(s::kCalibrationType);

// Forced output units by analogue output type: 0-3 and 6 current, 4, 5 and 7 voltage; a negative
// type is taken as current.
constexpr int kOrvAnalogueUnits[] = {
    str::kUnitMilliampere, str::kUnitMilliampere, str::kUnitMilliampere, str::kUnitMilliampere,
    str::kUnitVolt,        str::kUnitVolt,        str::kUnitMilliampere, str::kUnitVolt,
};
// Ties the analogue type selector and the forced output slot to the unit table above, for the
// Diagnostics page.
constexpr DiagnosticsDef kOrvDiagnostics = {s::kAnalogueType, s::kFixedAnalogue, kOrvAnalogueUnits,
                                            str::kUnitMilliampere};

// The special menu rows start at slot 66, the family's first special slot.
const auto kSpecialRows = SpecialRows(s::kFirstSpecial);

// Calibration and Diagnostics have no rule (nullptr). Their extra positional fields carry the
// calibration layout, a true flag and the diagnostics definition. The special menu adds its own
// true flag.
const std::array<SetUpPageDef, 7> kPages = {{
    {"COrvSetUpLevelPropPage", 140, "Level supervision", kLevelRows, OrvLevelRule},
    {"COrvSetUpGeneralPropPage", 133, "General", kGeneralRows, OrvGeneralRule},
    {"COrvSetUpAnalogOutpPropPage", 112, "Analogue output", kAnalogueRows, OrvAnalogueRule},
    {"COrvSetUpCommPropPage", 113, "Communication", kCommRows, OrvCommRule},
    {"COrvSetUpCalibPropPage", 114, "Calibration", kCalibRows, nullptr, false, false,
     &kOrvCalibration},
    {"COrvSetUpDiagPropPage", 151, "Diagnostics", DiagnosticsRows(), nullptr, false, true, nullptr,
     &kOrvDiagnostics},
    {"COrvSetUpCustomPropPage", kOrvSpecialPageDialog, "Special menu", kSpecialRows,
     SpecialMenuRule, true},
}};

} // namespace

// The span views a namespace-scope array, so it stays valid after the call.
std::span<const SetUpPageDef> OrvSetUpPages() {
    return kPages;
}

// A level's value and hysteresis apply only while its source is in use.
void OrvLevelRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // Source 0 is "not in use". Each level is checked on its own, so level 2 can stay shown while
    // level 1 is blanked.
    if (Selector(model, s::kLevel1Source) == 0) {
        BlankRow(BySlot(rows, s::kLevel1Value));
        BlankRow(BySlot(rows, s::kLevel1Hysteresis));
    }
    if (Selector(model, s::kLevel2Source) == 0) {
        BlankRow(BySlot(rows, s::kLevel2Value));
        BlankRow(BySlot(rows, s::kLevel2Hysteresis));
    }
}

void OrvGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows) {
    // Hands the ORV's contrast, security-lock and password slots to the shared ApplyGeneralRule.
    ApplyGeneralRule(model, context, rows, {s::kDisplayContrast, s::kSecurityLock, s::kPassword});
}

void OrvCommRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // Holds the display-format slots as a list, which has one entry on the ORV.
    static constexpr int kDisplay[] = {s::kExtDisplayFormat};
    ApplySerialPortRule(
        model, rows,
        {s::kSerialPortMode, s::kBaudRate, s::kDataFormat, s::kInstrumentAddress, kDisplay});
}

// A fixed output has no range and no bandwidth; only a fixed output has a forced value.
void OrvAnalogueRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // Types 6 and 7 are the two fixed outputs, matching the family's forced-output units
    // (milliampere at 6, volt at 7). Any other type blanks the forced value. For example, type 3
    // keeps the range rows and hides the forced value.
    const long long type = Selector(model, s::kAnalogueType);
    const bool fixed = type == 6 || type == 7;
    if (fixed) {
        BlankRow(BySlot(rows, s::kRangeLow));
        BlankRow(BySlot(rows, s::kRangeHigh));
        BlankRow(BySlot(rows, s::kAnalogueBandwidth));
    } else {
        BlankRow(BySlot(rows, s::kFixedAnalogue));
    }
}

} // namespace pondix
