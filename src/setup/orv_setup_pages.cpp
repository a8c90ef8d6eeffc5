#include "setup/orv_setup_pages.h"

#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "setup/orv_setup.h"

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

constexpr PageRow kGeneralRows[] = {
    {s::kLanguage, 1120, 1022, 0, 1028, E::Choice},
    {s::kStartMode, 1121, 1001, 0, 1023, E::Choice},
    {s::kDisplayContrast, 1122, 1003, 0, 1024, E::Choice},
    {s::kZeroFunction, 1123, 1004, 0, 1025, E::Choice},
    {s::kMoreViews, 1124, 1005, 0, 1029, E::Choice},
    {s::kSecurityLock, 1125, 1002, 0, 1026, E::Choice},
    {s::kPassword, 1045, 1006, 0, 1027, E::Number},
};

constexpr PageRow kAnalogueRows[] = {
    {s::kAnalogueType, 1118, 1028, 0, 1029, E::Choice},
    {s::kRangeLow, 1050, 1033, 1039, 1030, E::Number},
    {s::kRangeHigh, 1051, 1034, 1049, 1031, E::Number},
    {s::kFixedAnalogue, 1052, 1027, 1053, 1032, E::Number},
    {s::kAnalogueBandwidth, 1066, 1035, 0, 1036, E::Choice},
    {s::kAnalogueLowAdjust, 1067, 1037, 1055, 1038, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
    {s::kAnalogueHighAdjust, 1068, 1040, 1056, 1041, E::AnalogueAdjust, 0, 0, reg::kTestAnalogue},
};

constexpr PageRow kCommRows[] = {
    {s::kSerialPortMode, 1119, 1039, 0, 1038, E::Choice},
    {s::kBaudRate, 1067, 1035, 0, 1030, E::Choice},
    {s::kDataFormat, 1068, 1027, 0, 1031, E::Choice},
    {s::kInstrumentAddress, 1048, 1036, 0, 1032, E::Number},
    {s::kExtDisplayFormat, 1046, 1028, 0, 1033, E::Choice},
};

constexpr PageRow kCalibRows[] = {
    {s::kMeasurementUnit, 1111, 1054, 0, 1056, E::Choice},
    {s::kResolution, 1112, 1030, 0, 1035, E::Choice},
    {s::kCapacity, 1113, 1055, 1057, 1031, E::Number},
    {s::kMainsFrequency, 1114, 1032, 0, 1036, E::Choice},
    {s::kDigitalBandwidth, 1115, 1034, 0, 1037, E::Choice},
    {s::kCalibrationType, 1116, 1038, 0, 1041, E::Choice, 0, str::kNewCalibrationQuestion},
    // The right half: the calibration method chooses what each row shows (kOrvCalibration).
    {-1, 1094, 1059, 1060, 1058, E::None},
    {-1, 1095, 1062, 1063, 1061, E::None},
    {-1, 1096, 1065, 1066, 1064, E::None},
    {-1, 1097, 1068, 1069, 1067, E::None},
    {-1, 1098, 1071, 1072, 1070, E::None},
    {-1, 1099, 1074, 1075, 1073, E::None},
    {-1, 1100, 1077, 1078, 1076, E::None},
    {-1, 1101, 1080, 1081, 1079, E::None},
    {-1, 1102, 1084, 1085, 1083, E::None},
};

constexpr CalibrationDef kOrvCalibration = {
    s::kCalibrationType,
    s::kTransducerCount,
    s::kZeroOffset,
    6,
    {
        // Data sheet
        {{s::kConversionFactor, E::Number},
         {s::kTransducerCount, E::Number},
         {s::kRatedLoad, E::Number},
         {s::kRatedOutput1, E::Number},
         {s::kRatedOutput1 + 1, E::Number},
         {s::kRatedOutput1 + 2, E::Number},
         {s::kRatedOutput1 + 3, E::Number},
         {s::kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
        // Deadweight: the instrument measures the signal of each point
        {{s::kPoint1Value, E::CalibrationPoint},
         {s::kPoint2Value, E::CalibrationPoint},
         {s::kPoint1Signal, E::None},
         {s::kPoint2Signal, E::None},
         {s::kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
        // Table: values and signals by hand
        {{s::kPoint1Value, E::Number},
         {s::kPoint2Value, E::Number},
         {s::kPoint1Signal, E::Number},
         {s::kPoint2Signal, E::Number},
         {s::kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
    },
};

// Forced output units by analogue output type: 0-3 and 6 current, 4, 5 and 7 voltage.
constexpr int kOrvAnalogueUnits[] = {
    str::kUnitMilliampere, str::kUnitMilliampere, str::kUnitMilliampere, str::kUnitMilliampere,
    str::kUnitVolt,        str::kUnitVolt,        str::kUnitMilliampere, str::kUnitVolt,
};
constexpr DiagnosticsDef kOrvDiagnostics = {s::kAnalogueType, s::kFixedAnalogue, kOrvAnalogueUnits,
                                            str::kUnitMilliampere};

// Live inputs and test outputs of the instrument, not set-up slots.
constexpr PageRow kDiagRows[] = {
    {-1, 1107, 1103, 0, 0, E::None, str::kStatusInput1},
    {-1, 1108, 1104, 0, 0, E::None, str::kStatusInput2},
    {-1, 1109, 1105, 0, 1059, E::TestSwitch, str::kTestRelay1, 0, reg::kTestRelay1},
    {-1, 1110, 1106, 0, 1060, E::TestSwitch, str::kTestRelay2, 0, reg::kTestRelay2},
    {-1, 1052, 1027, 1053, 1032, E::TestNumber, str::kTestAnalogue, 0, reg::kTestAnalogue},
};

constexpr PageRow kSpecialRows[] = {
    {s::kFirstSpecial + 0, 1156, 1126, 1127, 1128, E::Number},
    {s::kFirstSpecial + 1, 1114, 1130, 1131, 1129, E::Number},
    {s::kFirstSpecial + 2, 1115, 1133, 1134, 1132, E::Number},
    {s::kFirstSpecial + 3, 1116, 1136, 1137, 1135, E::Number},
    {s::kFirstSpecial + 4, 1117, 1139, 1140, 1138, E::Number},
    {s::kFirstSpecial + 5, 1118, 1142, 1143, 1141, E::Number},
    {s::kFirstSpecial + 6, 1119, 1145, 1146, 1144, E::Number},
    {s::kFirstSpecial + 7, 1120, 1148, 1149, 1147, E::Number},
    {s::kFirstSpecial + 8, 1121, 1151, 1152, 1150, E::Number},
    {s::kFirstSpecial + 9, 1122, 1154, 1155, 1153, E::Number},
};

const std::array<SetUpPageDef, 7> kPages = {{
    {"COrvSetUpLevelPropPage", 140, "Level supervision", kLevelRows, OrvLevelRule},
    {"COrvSetUpGeneralPropPage", 133, "General", kGeneralRows, OrvGeneralRule},
    {"COrvSetUpAnalogOutpPropPage", 112, "Analogue output", kAnalogueRows, OrvAnalogueRule},
    {"COrvSetUpCommPropPage", 113, "Communication", kCommRows, OrvCommRule},
    {"COrvSetUpCalibPropPage", 114, "Calibration", kCalibRows, nullptr, false, false,
     &kOrvCalibration},
    {"COrvSetUpDiagPropPage", 151, "Diagnostics", kDiagRows, nullptr, false, true, nullptr,
     &kOrvDiagnostics},
    {"COrvSetUpCustomPropPage", kOrvSpecialPageDialog, "Special menu", kSpecialRows, OrvSpecialRule,
     true},
}};

} // namespace

std::span<const SetUpPageDef> OrvSetUpPages() {
    return kPages;
}

// A level's value and hysteresis apply only while its source is in use.
void OrvLevelRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    if (Selector(model, s::kLevel1Source) == 0) {
        BlankRow(rows[1]);
        BlankRow(rows[2]);
    }
    if (Selector(model, s::kLevel2Source) == 0) {
        BlankRow(rows[5]);
        BlankRow(rows[6]);
    }
}

// The password is never shown; it applies only with the security lock on. The ORV 5P has no
// display contrast.
void OrvGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows) {
    RowView& password = rows[6];
    if (Selector(model, s::kSecurityLock) == 1) {
        password.value = "* * * *";
    } else {
        BlankRow(password);
    }
    if (context.typeIndex == kTypeOrv5P)
        rows[2].visible = false;
}

// A fixed output has no range and no bandwidth; only a fixed output has a forced value.
void OrvAnalogueRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    const long long type = Selector(model, s::kAnalogueType);
    const bool fixed = type == 6 || type == 7;
    if (fixed) {
        BlankRow(rows[1]);
        BlankRow(rows[2]);
        BlankRow(rows[4]);
    } else {
        BlankRow(rows[3]);
    }
}

// Which communication rows apply by serialport mode.
void OrvCommRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    struct Applies {
        bool line;    // baud rate and data format
        bool address; // instrument address
        bool display; // ext. display format
    };
    constexpr Applies kByMode[] = {
        {false, false, false}, // not in use
        {true, true, false},   // Modbus
        {false, true, false},  // Modbus auto
        {true, false, true},   // external display
        {true, true, true},    // special
    };
    const long long mode = Selector(model, s::kSerialPortMode);
    const Applies applies = mode >= 0 && mode < 5 ? kByMode[mode] : kByMode[0];
    if (!applies.line) {
        BlankRow(rows[1]);
        BlankRow(rows[2]);
    }
    if (!applies.address)
        BlankRow(rows[3]);
    if (!applies.display)
        BlankRow(rows[4]);
}

// Only as many rows as the instrument has special parameters.
void OrvSpecialRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].visible = static_cast<int>(k) < model.GetSpecialCount();
}

} // namespace pondix
