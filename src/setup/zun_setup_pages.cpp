/*
 * Builds the eight page definitions of the ZUN set-up sheet. Each page is a table of PageRow
 * entries keyed by slot, plus an optional rule that takes the model and the page's row views and
 * blanks the rows that do not apply under the current selector values. The General, Calibration,
 * Diagnostics and Special pages take their rows from shared builders, given the ZUN slot each one
 * starts from. The rules only read selectors through Selector, find rows with BySlot and hide them
 * with BlankRow. They never change values.
 */
#include "setup/zun_setup_pages.h"

#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "setup/transmitter_pages.h"
#include "setup/zun_setup.h"

#include <array>

namespace pondix {
namespace {

using E = RowEntry;
namespace s = zun_slot;

// slot, label, value, unit, ">>", entry
constexpr PageRow kSupervisionRows[] = {
    {s::kSupervision1Source, 1388, 1387, 0, 1391, E::Choice},
    {s::kSupervision1Mode, 1046, 1033, 0, 1032, E::Choice},
    {s::kLevel1OutputConf, 1048, 1035, 0, 1034, E::Choice},
    {s::kLevel1Setpoint, 1041, 1008, 1038, 1022, E::Number},
    {s::kLevel1Hysteresis, 1042, 1001, 1037, 1023, E::Number},
    {s::kRelay1Source, 1047, 1028, 0, 1024, E::Choice},
    {s::kSupervision2Source, 1389, 1390, 0, 1392, E::Choice},
    {s::kSupervision2Mode, 1050, 1045, 0, 1036, E::Choice},
    {s::kLevel2OutputConf, 1052, 1053, 0, 1051, E::Choice},
    {s::kLevel2Setpoint, 1043, 1009, 1039, 1026, E::Number},
    {s::kLevel2Hysteresis, 1044, 1003, 1040, 1027, E::Number},
    {s::kRelay2Source, 1049, 1030, 0, 1031, E::Choice},
};

// The shared general rows, built from the language slot (12) as their first ZUN slot.
const auto kGeneralRows = GeneralRows(s::kLanguage);

// The two adjust rows are the only rows with extra fields. They name reg::kTestAnalogue for their
// AnalogueAdjust entry.
constexpr PageRow kAnalogueRows[] = {
    {s::kAnalogueType, 1118, 1028, 0, 1029, E::Choice},
    {s::kAnalogueSource, 1119, 1043, 0, 1042, E::Choice},
    {s::kRangeLow, 1050, 1033, 1039, 1030, E::Number},
    {s::kRangeHigh, 1051, 1034, 1049, 1031, E::Number},
    {s::kFixedAnalogue, 1052, 1027, 1053, 1032, E::Number},
    {s::kAnalogueBandwidth, 1066, 1035, 0, 1036, E::Choice},
    {s::kAnalogueLowAdjust, 1067, 1037, 1055, 1038, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
    {s::kAnalogueHighAdjust, 1068, 1040, 1056, 1041, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
};

// ZunCommRule treats the last two rows here as the external-display group.
constexpr PageRow kCommRows[] = {
    {s::kSerialPortMode, 1119, 1039, 0, 1038, E::Choice},
    {s::kBaudRate, 1067, 1035, 0, 1030, E::Choice},
    {s::kDataFormat, 1068, 1027, 0, 1031, E::Choice},
    {s::kInstrumentAddress, 1048, 1036, 0, 1032, E::Number},
    {s::kExtDisplayMode, 1047, 1029, 0, 1034, E::Choice},
    {s::kExtDisplayFormat, 1046, 1028, 0, 1033, E::Choice},
};

// A single row and no rule, so nothing on this page is ever blanked.
constexpr PageRow kProfibusRows[] = {
    {s::kProfibusAddress, 1393, 1394, 0, 1395, E::Number},
};

const auto kCalibRows = CalibrationRows(s::kMeasurementUnit);
// Only the Calibration page in kPages points at this definition.
const CalibrationDef kZunCalibration = CalibrationLayoutAfter(s::kCalibrationType);

// Forced output units by analogue output type: 0-3 and 6 current, 4, 5 and 7 voltage, none for
// "Special".
constexpr int kZunAnalogueUnits[] = {
    str::kUnitMilliampere, str::kUnitMilliampere, str::kUnitMilliampere,
    str::kUnitMilliampere, str::kUnitVolt,        str::kUnitVolt,
    str::kUnitMilliampere, str::kUnitVolt,        0,
};
// Pairs the analogue-type slot with the units table above, which is indexed by that type: type 5
// gives str::kUnitVolt, and type 8 ("Special") gives 0.
constexpr DiagnosticsDef kZunDiagnostics = {s::kAnalogueType, s::kFixedAnalogue, kZunAnalogueUnits,
                                            -1};

// The special rows start at slot 73, right after the normal slots.
const auto kSpecialRows = SpecialRows(s::kFirstSpecial);

// The order here is the tab order. Profibus, Calibration and Diagnostics have no rule. Trailing
// fields are set only where a page needs a flag, its calibration or its diagnostics definition.
const std::array<SetUpPageDef, 8> kPages = {{
    {"CZunSetUpSupervPropPage", 195, "Supervision", kSupervisionRows, ZunSupervisionRule},
    {"CZunSetUpGeneralPropPage", 194, "General", kGeneralRows, ZunGeneralRule},
    {"CZunSetUpAnalogOutpPropPage", 189, "Analogue output", kAnalogueRows, ZunAnalogueRule},
    {"CZunSetUpCommPropPage", 191, "Communication", kCommRows, ZunCommRule},
    {"CZunSetUpProfibusPropPage", 185, "Profibus", kProfibusRows},
    {"CZunSetUpCalibPropPage", 190, "Calibration", kCalibRows, nullptr, false, false,
     &kZunCalibration},
    {"CZunSetUpDiagPropPage", 193, "Diagnostics", DiagnosticsRows(), nullptr, false, true, nullptr,
     &kZunDiagnostics},
    {"CZunSetUpCustomPropPage", 192, "Special menu", kSpecialRows, SpecialMenuRule, true},
}};

} // namespace

// A span over a namespace-scope array, so it stays valid for the whole program.
std::span<const SetUpPageDef> ZunSetUpPages() {
    return kPages;
}

// In setpoint mode a supervision has no output configuration and no hysteresis; the setpoint
// itself always applies.
void ZunSupervisionRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // Selector value 1 of a supervision-mode slot. Any other value leaves all of that
    // supervision's rows shown.
    constexpr long long kSetpointMode = 1;
    struct Supervision {
        int modeSlot;
        int outputSlot;
        int hysteresisSlot;
    };
    // The two supervisions differ only in their slots, so each one is tested and blanked on its
    // own.
    constexpr Supervision kSupervisions[] = {
        {s::kSupervision1Mode, s::kLevel1OutputConf, s::kLevel1Hysteresis},
        {s::kSupervision2Mode, s::kLevel2OutputConf, s::kLevel2Hysteresis}};
    for (const Supervision& supervision : kSupervisions) {
        // For example, slot 1 holding 1 and slot 7 holding 0 blanks the rows of slots 2 and 4,
        // while slots 8 and 10 stay shown.
        if (Selector(model, supervision.modeSlot) == kSetpointMode) {
            BlankRow(BySlot(rows, supervision.outputSlot));
            BlankRow(BySlot(rows, supervision.hysteresisSlot));
        }
    }
}

void ZunGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows) {
    // The ZUN's contrast, security-lock and password slots go to the rule shared with the ORV.
    ApplyGeneralRule(model, context, rows, {s::kDisplayContrast, s::kSecurityLock, s::kPassword});
}

void ZunCommRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // The two external-display slots are handed in as one group, next to the serial port's own
    // slots.
    static constexpr int kDisplay[] = {s::kExtDisplayMode, s::kExtDisplayFormat};
    ApplySerialPortRule(
        model, rows,
        {s::kSerialPortMode, s::kBaudRate, s::kDataFormat, s::kInstrumentAddress, kDisplay});
}

// A fixed output has no source, range or bandwidth; only a fixed output has a forced value; a
// "Special" output has everything.
void ZunAnalogueRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    // Types 6 and 7 are the fixed outputs. Type 8 is "Special", which keeps every row.
    constexpr long long kSpecialType = 8;
    const long long type = Selector(model, s::kAnalogueType);
    // Type 7 blanks the source, both range rows and the bandwidth, but keeps the fixed value. Type
    // 3 blanks only the fixed value. Any type other than 6, 7 or 8, including one out of range,
    // takes the second branch.
    if (type == 6 || type == 7) {
        for (const int slot :
             {s::kAnalogueSource, s::kRangeLow, s::kRangeHigh, s::kAnalogueBandwidth})
            BlankRow(BySlot(rows, slot));
    } else if (type != kSpecialType) {
        BlankRow(BySlot(rows, s::kFixedAnalogue));
    }
}

} // namespace pondix
