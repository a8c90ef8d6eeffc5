/*
 * Defines the MIV set-up sheet's pages as constant tables, each row tying a value slot to its
 * label, value, unit and ">>" controls and to how the value is entered. MivCalibration adds one
 * list of cells per calibration type, and MakePages gathers the eleven pages in tab order, each
 * with its rule, reread group, required options and the row where its second column starts.
 * MivSetUpPages hands that fixed array out. Each rule reads the model's current selectors and then
 * blanks rows or hides buttons in the page's row views. The rules find rows with BySlot, except
 * MivBatchRule, which steps through the rows by index.
 */
#include "setup/miv_setup_pages.h"

#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "setup/miv_setup.h"
#include "setup/transmitter_pages.h"

#include <array>
#include <cmath>
#include <utility>

namespace pondix {
namespace {

using E = RowEntry;
using G = SlotGroup;
namespace s = miv_slot;

// slot, label, value, unit, ">>", entry
constexpr PageRow kGeneralRows[] = {
    {s::kLanguage, 1120, 1022, 0, 1028, E::Choice},
    {s::kStartMode, 1121, 1001, 0, 1023, E::Choice},
    {s::kDisplayInformation, 1331, 1332, 0, 1330, E::Choice},
    {s::kDisplayContrast, 1306, 1308, 0, 1307, E::Choice},
    {s::kBacklight, 1310, 1311, 0, 1309, E::Choice},
    {s::kDateFormat, 1313, 1314, 0, 1312, E::Choice},
    {s::kGrossNetKey, 1122, 1002, 0, 1024, E::Choice},
    {s::kGrossNetKey + 1, 1322, 1323, 0, 1321, E::Choice},
    {s::kGrossNetKey + 2, 1325, 1326, 0, 1324, E::Choice},
    {s::kGrossNetKey + 3, 1328, 1329, 0, 1327, E::Choice},
    {s::kOperatorLock, 1315, 1316, 0, 1317, E::Choice},
    {s::kOperatorCode, 1318, 1319, 0, 1320, E::Code},
    {s::kSetUpLock, 1126, 1003, 0, 1029, E::Choice},
    {s::kSetUpCode, 1046, 1007, 0, 1030, E::Code},
};

// Covers the weighing slots 14 to 31. Number rows carry a unit control and Choice rows carry 0 in
// that place.
constexpr PageRow kCalibParamRows[] = {
    {s::kMeasurementUnit, 1111, 1054, 0, 1056, E::Choice},
    {s::kResolution, 1112, 1030, 0, 1035, E::Choice},
    {s::kCapacity, 1113, 1055, 1057, 1031, E::Number},
    {s::kMainsFrequency, 1114, 1032, 0, 1036, E::Choice},
    {s::kFilterType, 1115, 1033, 0, 1037, E::Choice},
    {s::kFilterTime, 1116, 1058, 1059, 1034, E::Number},
    {s::kFilterWindow, 1117, 1060, 1061, 1038, E::Number},
    {s::kMotionDetectWindow, 1118, 1062, 1063, 1039, E::Number},
    {s::kNoMotionDelay, 1119, 1064, 1065, 1040, E::Number},
    {s::kMotionCheck, 1120, 1042, 0, 1041, E::Choice},
    {s::kMinWeightToPrint, 1121, 1066, 1067, 1043, E::Number},
    {s::kWarmUpTime, 1129, 1075, 1076, 1074, E::Number},
    {s::kOverloadCheck, 1122, 1045, 0, 1044, E::Choice},
    {s::kOverloadLimit, 1123, 1068, 1069, 1046, E::Number},
    {s::kZeroTracking, 1124, 1048, 0, 1047, E::Choice},
    {s::kZeroTrackingRate, 1126, 1070, 1071, 1051, E::Number},
    {s::kExcitation, 1125, 1050, 0, 1049, E::Choice},
    {s::kTareCorrectionMode, 1128, 1073, 0, 1072, E::Choice},
};

// The type row, then sixteen rows whose slots follow the calibration type.
constexpr PageRow kCalibRows[] = {
    {s::kCalibrationType, 1116, 1038, 0, 1041, E::Choice, 0, str::kNewCalibrationQuestion},
    {-1, 1094, 1059, 1060, 1058, E::None},
    {-1, 1095, 1062, 1063, 1061, E::None},
    {-1, 1096, 1065, 1066, 1064, E::None},
    {-1, 1097, 1068, 1069, 1067, E::None},
    {-1, 1098, 1071, 1072, 1070, E::None},
    {-1, 1099, 1074, 1075, 1073, E::None},
    {-1, 1100, 1077, 1078, 1076, E::None},
    {-1, 1101, 1080, 1081, 1079, E::None},
    {-1, 1102, 1084, 1085, 1083, E::None},
    {-1, 1103, 1087, 1088, 1086, E::None},
    {-1, 1104, 1090, 1091, 1089, E::None},
    {-1, 1105, 1093, 1106, 1092, E::None},
    {-1, 1108, 1109, 1110, 1107, E::None},
    {-1, 1117, 1118, 1119, 1115, E::None},
    {-1, 1121, 1122, 1123, 1120, E::None},
    {-1, 1125, 1126, 1127, 1124, E::None},
};

// The control that shows the calibration information text. It is passed on as def.infoControlId.
constexpr int kInfoControl = 1376; // the calibration information text
// Matches the six point slots, values 41-46 and signals 47-52.
constexpr int kCalibrationPointCount = 6;

// Builds 16 cells, one per -1 row of kCalibRows: the point count, six values, six signals, then
// shunt signal, set zero and zero offset. Row 0 of the page is the type row, so cell i lands on
// page row i + 1. The values therefore sit on rows 2-7 and the signals on rows 8-13.
std::vector<CalibrationCell> PointCells(RowEntry value, RowEntry signal) {
    // The point count comes first, so it lands on page row 1, just above the first value.
    std::vector<CalibrationCell> cells = {{s::kPointCount, E::Number}};
    for (int n = 0; n < kCalibrationPointCount; ++n)
        cells.push_back({s::kPoint1Value + n, value});
    for (int n = 0; n < kCalibrationPointCount; ++n)
        cells.push_back({s::kPoint1Signal + n, signal});
    // These three trailing cells close the data-sheet and shunt lists in the same way.
    cells.insert(cells.end(), {{s::kShuntSignal, E::ShuntSignal},
                               {s::kSetZero, E::SetZero},
                               {s::kZeroOffset, E::Number}});
    return cells;
}

// Holds one cell list for each calibration type, in the order data sheet, deadweight, table,
// shunt. The rows below the type row take their slots from the list of the selected type. The
// data-sheet list has 10 cells and the shunt list has 5, so those types use fewer rows than the 16
// of the point-based types.
CalibrationDef MivCalibration() {
    // The positional fields come first, and the remaining fields are then set by name below.
    CalibrationDef def{s::kCalibrationType, s::kTransducerCount, -1, 1, {}};
    def.cells = {
        // Data sheet
        {{s::kConversionFactor, E::Number},
         {s::kTransducerCount, E::Number},
         {s::kRatedLoad, E::Number},
         {s::kRatedOutput1, E::Number},
         {s::kRatedOutput1 + 1, E::Number},
         {s::kRatedOutput1 + 2, E::Number},
         {s::kRatedOutput1 + 3, E::Number},
         {s::kShuntSignal, E::ShuntSignal},
         {s::kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
        // Deadweight: the instrument measures the signal of each point as its value is entered
        PointCells(E::Number, E::None),
        // Table: values and signals by hand
        PointCells(E::Number, E::Number),
        // Shunt
        {{s::kConversionFactor, E::Number},
         {s::kShuntForce, E::Number},
         {s::kShuntSignal, E::ShuntSignal},
         {s::kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
    };
    // Must agree with PointCells. The values start on row 2, and the signals start on row 2 + 6 =
    // 8.
    def.firstPointRow = 2;
    def.firstSignalRow = 2 + kCalibrationPointCount;
    def.pointCount = kCalibrationPointCount;
    def.pointCountSlot = s::kPointCount;
    // The instrument register the calibration reads its status from.
    def.statusRegister = reg::miv::kCalibrationStatus;
    def.infoTextId = str::kCalibrationPointNotStored;
    def.infoControlId = kInfoControl;
    def.switchesResistorOff = true;
    def.entryTimeoutMs = 0;
    return def;
}

// Built once with static storage, because the calibration page keeps only its address
// (def.calibration).
const CalibrationDef kMivCalibration = MivCalibration();

// COM1 and COM2 have three rows each: mode, baud rate and data format, at slots 58-60 and 61-63.
// COM3 and COM4 add a position at mode + 3, giving 64-67 and 68-71.
constexpr PageRow kCommRows[] = {
    {s::kInstrumentAddress, 1048, 1036, 0, 1032, E::Number},
    {s::kCom1Mode, 1297, 1303, 0, 1300, E::Choice},
    {s::kCom1Mode + s::kPortBaudRate, 1298, 1304, 0, 1301, E::Choice},
    {s::kCom1Mode + s::kPortDataFormat, 1299, 1305, 0, 1302, E::Choice},
    {s::kCom2Mode, 1309, 1312, 0, 1306, E::Choice},
    {s::kCom2Mode + s::kPortBaudRate, 1310, 1313, 0, 1307, E::Choice},
    {s::kCom2Mode + s::kPortDataFormat, 1311, 1314, 0, 1308, E::Choice},
    {s::kCom3Mode, 1318, 1321, 0, 1315, E::Choice},
    {s::kCom3Mode + s::kPortBaudRate, 1319, 1322, 0, 1316, E::Choice},
    {s::kCom3Mode + s::kPortDataFormat, 1320, 1323, 0, 1317, E::Choice},
    {s::kCom3Mode + s::kPortPosition, 1337, 1338, 0, 1336, E::Choice},
    {s::kCom4Mode, 1327, 1330, 0, 1324, E::Choice},
    {s::kCom4Mode + s::kPortBaudRate, 1328, 1331, 0, 1325, E::Choice},
    {s::kCom4Mode + s::kPortDataFormat, 1329, 1332, 0, 1326, E::Choice},
    {s::kCom4Mode + s::kPortPosition, 1334, 1335, 0, 1333, E::Choice},
    {s::kExtDisplayMode, 1047, 1029, 0, 1034, E::Choice},
    {s::kExtDisplayFormat, 1046, 1028, 0, 1033, E::Choice},
    {s::kPrinterPosition1, 1049, 1030, 0, 1035, E::Choice},
    {s::kPrinterPosition1 + 1, 1050, 1031, 0, 1037, E::Choice},
    {s::kPrinterPosition1 + 2, 1051, 1038, 0, 1040, E::Choice},
    {s::kPrinterPosition1 + 3, 1052, 1041, 0, 1039, E::Choice},
    {s::kPrinterLinefeeds, 1053, 1043, 0, 1042, E::Choice},
};

// Per level: source, output configuration, hysteresis; then the two setpoint sources.
constexpr PageRow kLevelRows[] = {
    {s::LevelSource(1), 1045, 1020, 0, 1021, E::Choice},
    {s::LevelOutputConf(1), 1046, 1024, 0, 1022, E::Choice},
    {s::LevelHysteresis(1), 1042, 1001, 1037, 1023, E::Number},
    {s::LevelSource(2), 1048, 1029, 0, 1025, E::Choice},
    {s::LevelOutputConf(2), 1047, 1028, 0, 1026, E::Choice},
    {s::LevelHysteresis(2), 1044, 1003, 1040, 1027, E::Number},
    {s::LevelSource(3), 1050, 1034, 0, 1030, E::Choice},
    {s::LevelOutputConf(3), 1052, 1039, 0, 1036, E::Choice},
    {s::LevelHysteresis(3), 1043, 1002, 1038, 1031, E::Number},
    {s::LevelSource(4), 1051, 1035, 0, 1032, E::Choice},
    {s::LevelOutputConf(4), 1055, 1054, 0, 1053, E::Choice},
    {s::LevelHysteresis(4), 1049, 1004, 1041, 1033, E::Number},
    {s::LevelSource(5), 1069, 1065, 0, 1059, E::Choice},
    {s::LevelOutputConf(5), 1073, 1072, 0, 1071, E::Choice},
    {s::LevelHysteresis(5), 1063, 1005, 1067, 1060, E::Number},
    {s::LevelSource(6), 1070, 1066, 0, 1061, E::Choice},
    {s::LevelOutputConf(6), 1076, 1075, 0, 1074, E::Choice},
    {s::LevelHysteresis(6), 1064, 1006, 1068, 1062, E::Number},
    {s::LevelSource(7), 1087, 1083, 0, 1077, E::Choice},
    {s::LevelOutputConf(7), 1091, 1090, 0, 1089, E::Choice},
    {s::LevelHysteresis(7), 1081, 1007, 1085, 1078, E::Number},
    {s::LevelSource(8), 1088, 1084, 0, 1079, E::Choice},
    {s::LevelOutputConf(8), 1094, 1093, 0, 1092, E::Choice},
    {s::LevelHysteresis(8), 1082, 1008, 1086, 1080, E::Number},
    {s::kSetpoint1Source, 1057, 1058, 0, 1056, E::Choice},
    {s::kSetpoint2Source, 1096, 1097, 0, 1095, E::Choice},
};

// Eighteen input-use slots, 105 to 122. They end just before kFirstOutputUse at 123.
constexpr PageRow kInputRows[] = {
    {s::kFirstInputUse, 1185, 1193, 0, 1219, E::Choice},
    {s::kFirstInputUse + 1, 1186, 1032, 0, 1220, E::Choice},
    {s::kFirstInputUse + 2, 1187, 1033, 0, 1218, E::Choice},
    {s::kFirstInputUse + 3, 1188, 1194, 0, 1221, E::Choice},
    {s::kFirstInputUse + 4, 1189, 1195, 0, 1222, E::Choice},
    {s::kFirstInputUse + 5, 1190, 1196, 0, 1223, E::Choice},
    {s::kFirstInputUse + 6, 1191, 1197, 0, 1224, E::Choice},
    {s::kFirstInputUse + 7, 1192, 1198, 0, 1225, E::Choice},
    {s::kFirstInputUse + 8, 1199, 1202, 0, 1028, E::Choice},
    {s::kFirstInputUse + 9, 1201, 1200, 0, 1034, E::Choice},
    {s::kFirstInputUse + 10, 1203, 1039, 0, 1029, E::Choice},
    {s::kFirstInputUse + 11, 1209, 1206, 0, 1030, E::Choice},
    {s::kFirstInputUse + 12, 1210, 1207, 0, 1035, E::Choice},
    {s::kFirstInputUse + 13, 1204, 1212, 0, 1036, E::Choice},
    {s::kFirstInputUse + 14, 1205, 1213, 0, 1037, E::Choice},
    {s::kFirstInputUse + 15, 1211, 1208, 0, 1038, E::Choice},
    {s::kFirstInputUse + 16, 1214, 1217, 0, 1040, E::Choice},
    {s::kFirstInputUse + 17, 1216, 1215, 0, 1041, E::Choice},
};

// Outputs 01 to 28: label, value and ">>" controls follow each other.
constexpr std::array<PageRow, 18> OutputRows() {
    // Eighteen rows for slots 123 to 140, with each control id stepping by one from its own base.
    // For example, k = 5 gives slot 128, label 1231, value 1249 and ">>" 1267.
    std::array<PageRow, 18> rows{};
    for (int k = 0; k < 18; ++k)
        rows[static_cast<std::size_t>(k)] = {
            s::kFirstOutputUse + k, 1226 + k, 1244 + k, 0, 1262 + k, E::Choice};
    return rows;
}
// OutputRows is constexpr, so the table is filled at compile time like the literal tables.
constexpr auto kOutputRows = OutputRows();

// Each adjust row carries its own output's force register, so the two outputs' adjust rows are
// told apart.
constexpr int kForce1 = reg::miv::kAnalogue1Force;
constexpr int kForce2 = reg::miv::kAnalogue2Force;
// Seven rows per output, in the order of the kAnalogue offsets. Row i of output 1 is slot 141 + i,
// and row i of output 2 is slot 148 + i.
constexpr PageRow kAnalogueRows[] = {
    {s::kAnalogue1, 1119, 1032, 0, 1036, E::Choice},
    {s::kAnalogue1 + s::kAnalogueType, 1280, 1285, 0, 1292, E::Choice},
    {s::kAnalogue1 + s::kAnalogueRangeLow, 1281, 1286, 1290, 1293, E::Number},
    {s::kAnalogue1 + s::kAnalogueRangeHigh, 1282, 1287, 1291, 1294, E::Number},
    {s::kAnalogue1 + s::kAnalogueLowAdjust, 1283, 1288, 0, 1295, E::AnalogueAdjust, 0, 0, kForce1},
    {s::kAnalogue1 + s::kAnalogueHighAdjust, 1284, 1289, 0, 1296, E::AnalogueAdjust, 0, 0, kForce1},
    {s::kAnalogue1 + s::kAnalogueFilter, 1315, 1316, 0, 1314, E::Choice},
    {s::kAnalogue2, 1120, 1033, 0, 1037, E::Choice},
    {s::kAnalogue2 + s::kAnalogueType, 1302, 1307, 0, 1297, E::Choice},
    {s::kAnalogue2 + s::kAnalogueRangeLow, 1303, 1308, 1312, 1298, E::Number},
    {s::kAnalogue2 + s::kAnalogueRangeHigh, 1304, 1309, 1313, 1299, E::Number},
    {s::kAnalogue2 + s::kAnalogueLowAdjust, 1305, 1310, 0, 1300, E::AnalogueAdjust, 0, 0, kForce2},
    {s::kAnalogue2 + s::kAnalogueHighAdjust, 1306, 1311, 0, 1301, E::AnalogueAdjust, 0, 0, kForce2},
    {s::kAnalogue2 + s::kAnalogueFilter, 1318, 1319, 0, 1317, E::Choice},
};
// Used as each box's row count, as the page's second-column start and as MivAnalogueRule's loop
// bound. It must match the seven kAnalogue offsets 0-6.
constexpr std::size_t kAnalogueOutputRows = 7;
// Each box gives its first row and its row count: rows 0-6 belong to output 1 and rows 7-13 to
// output 2.
constexpr PageBox kAnalogueBoxes[] = {
    {"Analog output no. 1", 0, kAnalogueOutputRows},
    {"Analog output no. 2", kAnalogueOutputRows, kAnalogueOutputRows},
};

// Slots 155 to 158. Only the derivation time is a Number row with a unit control.
constexpr PageRow kFlowRateRows[] = {
    {s::kAutomaticDerivation, 1377, 1358, 0, 1359, E::Choice},
    {s::kFlowRateResolution, 1360, 1361, 0, 1362, E::Choice},
    {s::kFlowRateUnit, 1363, 1364, 0, 1365, E::Choice},
    {s::kDerivationTime, 1366, 1367, 1369, 1368, E::Number},
};

// The four batch settings, then per activity its type (with the ">>" of the activity) and name.
constexpr std::size_t kBatchSettingRows = 4;
// For each activity: the type's value control, the name's value control and the activity's ">>"
// control.
constexpr int kActivityControls[kMivActivityCount][3] = {
    {1026, 1027, 1334}, {1034, 1035, 1335}, {1036, 1037, 1336},
    {1032, 1033, 1337}, {1038, 1039, 1338}, {1040, 1041, 1339},
};
// 4 + 2 × 6 = 16 rows. Activity k takes rows 4 + 2(k − 1) and the row after it. For example,
// activity 3 takes rows 8 and 9, and its type slot is miv_batch::Slot(3, 0) = 4 + 25 × 2 + 0 = 54.
constexpr std::array<PageRow, kBatchSettingRows + 2 * kMivActivityCount> BatchRows() {
    std::array<PageRow, kBatchSettingRows + 2 * kMivActivityCount> rows = {{
        {miv_batch::kDisplayNoOfBatches, 1330, 1353, 0, 1354, E::Choice, 0, 0, 0, G::Batch},
        {miv_batch::kDisplayBatchSize, 1331, 1023, 0, 1029, E::Choice, 0, 0, 0, G::Batch},
        {miv_batch::kBatchPrintouts, 1332, 1024, 0, 1030, E::Choice, 0, 0, 0, G::Batch},
        {miv_batch::kBatchEndMode, 1333, 1025, 0, 1031, E::Choice, 0, 0, 0, G::Batch},
    }};
    for (int k = 1; k <= kMivActivityCount; ++k) {
        const int* c = kActivityControls[k - 1];
        const std::size_t at = kBatchSettingRows + 2 * static_cast<std::size_t>(k - 1);
        // The type row reads from the Batch slot group, and its ">>" belongs to the whole
        // activity.
        rows[at] = {miv_batch::Slot(k, miv_batch::kActivityType),
                    0,
                    c[0],
                    0,
                    c[2],
                    E::BatchActivity,
                    0,
                    0,
                    0,
                    G::Batch};
        // The name row is String slot k − 1, one of the first six text parameters. It has no
        // label, unit or button, and MivBatchRule clears its value when the type row above it is
        // 0.
        rows[at + 1] = {k - 1, 0, c[1], 0, 0, E::None, 0, 0, 0, G::String};
    }
    return rows;
}
constexpr auto kBatchRows = BatchRows();
// Each box starts at the row BatchRows gives activity k, 4 + 2(k − 1), and spans its type and name
// rows.
constexpr PageBox kActivityBoxes[kMivActivityCount] = {
    {"Activity 1", 4, 2},  {"Activity 2", 6, 2},  {"Activity 3", 8, 2},
    {"Activity 4", 10, 2}, {"Activity 5", 12, 2}, {"Activity 6", 14, 2},
};

// Special parameters 1 to 20: label, value, unit, ">>".
constexpr int kSpecialControls[20][4] = {
    {1156, 1126, 1127, 1128}, {1114, 1130, 1131, 1129}, {1115, 1133, 1134, 1132},
    {1116, 1136, 1137, 1135}, {1117, 1139, 1140, 1138}, {1118, 1142, 1143, 1141},
    {1119, 1145, 1146, 1144}, {1120, 1148, 1149, 1147}, {1121, 1151, 1152, 1150},
    {1122, 1154, 1155, 1153}, {1123, 1158, 1159, 1157}, {1124, 1161, 1162, 1160},
    {1125, 1164, 1165, 1163}, {1167, 1168, 1169, 1166}, {1171, 1172, 1173, 1170},
    {1175, 1176, 1177, 1174}, {1179, 1180, 1181, 1178}, {1183, 1184, 1185, 1182},
    {1187, 1188, 1189, 1186}, {1191, 1192, 1193, 1190},
};
// Slots 169 to 188, which reach the last of the kMivSlotCount (189) slots. All 20 rows are Number
// rows.
constexpr std::array<PageRow, kMivSpecialTextCount> SpecialMenuRows() {
    std::array<PageRow, kMivSpecialTextCount> rows{};
    for (int k = 0; k < kMivSpecialTextCount; ++k) {
        const int* c = kSpecialControls[k];
        rows[static_cast<std::size_t>(k)] = {
            kMivFirstSpecialSlot + k, c[0], c[1], c[2], c[3], E::Number};
    }
    return rows;
}
constexpr auto kSpecialRows = SpecialMenuRows();

// Sets every page to reread the Normal group. The callers then change reread for the batching and
// special pages.
SetUpPageDef Page(const char* className, int dialogId, const char* title,
                  std::span<const PageRow> rows, PageRule rule, std::size_t secondColumn) {
    SetUpPageDef page{className, dialogId, title, rows, rule};
    page.reread = PageGroup::Normal;
    page.secondColumn = secondColumn;
    return page;
}

// The order is the tab order listed in the header. secondColumn is half the rows, rounded down,
// wherever a page's split is given as a number: for example, General splits its 14 rows at 7 and
// Level supervision its 26 rows at 12.
std::array<SetUpPageDef, 11> MakePages() {
    SetUpPageDef calibration =
        Page("CMivSetUpCalibPropPage", 158, "Calibration", kCalibRows, nullptr, 0);
    calibration.calibration = &kMivCalibration;
    // The second column starts at row 7, which is the first row of output 2.
    SetUpPageDef analogue = Page("CMivSetUpAnalogOutpPropPage", 157, "Analogue outputs",
                                 kAnalogueRows, MivAnalogueRule, kAnalogueOutputRows);
    analogue.boxes = kAnalogueBoxes;
    SetUpPageDef flowRate =
        Page("CMivSetUpFlowRatePropPage", 187, "Flow rate", kFlowRateRows, MivFlowRateRule, 0);
    // The page needs the instrument's flow-rate option.
    flowRate.requiredOptions = kMivOptionFlowRate;
    SetUpPageDef batching = Page("CMivSetUpBatchPropPage", 184, "Batching", kBatchRows,
                                 MivBatchRule, kBatchSettingRows);
    // The batching flag is what CMivSetUpPropSheet keeps in batching-only mode, so clearing it
    // hides the page there.
    batching.reread = PageGroup::Batch;
    batching.requiredOptions = kMivOptionBatching;
    batching.batching = true;
    batching.boxes = kActivityBoxes;
    // The second column starts at 20 / 2 = 10, so specials 11-20 begin it.
    SetUpPageDef special = Page("CMivSetUpCustomPropPage", 160, "Special menu", kSpecialRows,
                                SpecialMenuRule, kSpecialRows.size() / 2);
    special.reread = PageGroup::Special;
    special.specials = true;
    return {{
        Page("CMivSetUpGeneralPropPage", 162, "General", kGeneralRows, MivGeneralRule, 7),
        Page("CMivSetUpCalibParamPropPage", 166, "Calib param", kCalibParamRows, MivCalibParamRule,
             9),
        calibration,
        Page("CMivSetUpCommPropPage", 159, "Communication", kCommRows, MivCommRule, 11),
        Page("CMivSetUpLevelPropPage", 163, "Level supervision", kLevelRows, MivLevelRule, 12),
        Page("CMivSetUpInputsPropPage", 164, "Inputs", kInputRows, nullptr, 10),
        Page("CMivSetUpOutputsPropPage", 165, "Outputs", kOutputRows, nullptr, 10),
        analogue,
        flowRate,
        batching,
        special,
    }};
}

// Defined after kMivCalibration in this translation unit, so that object is initialised first.
const std::array<SetUpPageDef, 11> kPages = MakePages();

} // namespace

// The span views a static array, so it stays valid for the life of the program.
std::span<const SetUpPageDef> MivSetUpPages() {
    return kPages;
}

// For each lock and code pair: with the lock at 1, the code row shows a fixed mask instead of the
// code. With any other lock value, the code row is blanked.
void MivGeneralRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kOn = 1;
    for (const auto& [lock, code] :
         {std::pair{s::kOperatorLock, s::kOperatorCode}, std::pair{s::kSetUpLock, s::kSetUpCode}}) {
        RowView& row = BySlot(rows, code);
        if (Selector(model, lock) == kOn)
            row.value = "* * * *";
        else
            BlankRow(row);
    }
}

// The filter-time button shows only while the filter type is 3. The overload limit and
// zero-tracking rate rows blank while their checks are 0.
void MivCalibParamRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kSpecialFilter = 3;
    constexpr long long kOff = 0;
    BySlot(rows, s::kFilterTime).buttonShown = Selector(model, s::kFilterType) == kSpecialFilter;
    if (Selector(model, s::kOverloadCheck) == kOff)
        BlankRow(BySlot(rows, s::kOverloadLimit));
    if (Selector(model, s::kZeroTracking) == kOff)
        BlankRow(BySlot(rows, s::kZeroTrackingRate));
}

// full() is true for modes 1 and 3-6; only these show baud rate and data format. COM2 in mode 7
// keeps its baud rate but blanks its data format. Take COM2 = 7 and COM3 = 4: COM3's mode, baud
// rate, format and position all show, the printer rows show, and the display rows blank.
void MivCommRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    enum Mode : long long {
        kModbusAuto = 2,
        kExtDisplay = 3,
        kPrinter = 4,
        kPrinter850 = 5,
        kSpecial = 6,
        kIoBus = 7,
    };
    const auto full = [](long long m) { return m == 1 || (m >= kExtDisplay && m <= kSpecial); };
    const auto blank = [&](int slot, bool applies) {
        if (!applies)
            BlankRow(BySlot(rows, slot));
    };
    struct Port {
        int modeSlot; // then baud rate, data format and (COM3, COM4) position
        bool hasPosition;
    };
    constexpr Port kPorts[] = {
        {s::kCom1Mode, false}, {s::kCom2Mode, false}, {s::kCom3Mode, true}, {s::kCom4Mode, true}};
    // Read once, because it gates the COM3 and COM4 mode rows.
    const long long com2 = Selector(model, s::kCom2Mode);
    bool display = false;
    bool printer = false;
    for (const Port& port : kPorts) {
        const bool onIoBus = port.hasPosition;
        // COM3 and COM4 apply only while COM2 is in mode 7.
        const bool modeApplies = !onIoBus || com2 == kIoBus;
        blank(port.modeSlot, modeApplies);
        // A port whose mode row is blanked counts as mode 0. Its baud, format and position rows
        // then blank too, and it drives neither the display nor the printer.
        const long long m = modeApplies ? Selector(model, port.modeSlot) : 0;
        const bool line = full(m) || (port.modeSlot == s::kCom2Mode && m == kIoBus);
        blank(port.modeSlot + s::kPortBaudRate, line);
        blank(port.modeSlot + s::kPortDataFormat, full(m));
        if (port.hasPosition)
            blank(port.modeSlot + s::kPortPosition, full(m) || m == kModbusAuto);
        display = display || m == kExtDisplay || m == kSpecial;
        printer = printer || m == kPrinter || m == kPrinter850 || m == kSpecial;
    }
    for (const int slot : {s::kExtDisplayMode, s::kExtDisplayFormat})
        blank(slot, display);
    // Covers slots 74 to 78: the four printer positions and the linefeeds.
    for (int slot = s::kPrinterPosition1; slot <= s::kPrinterLinefeeds; ++slot)
        blank(slot, printer);
}

// A level is in use when its source is non-zero. Source 10 counts only while level 1 is in use,
// except on level 1 itself. For example, if level 1's source is 0 and level 3's is 10, level 3's
// configuration and hysteresis blank. Source rows are never blanked.
void MivLevelRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kNotInUse = 0;
    constexpr long long kOffsetLevel1 = 10;
    const bool level1InUse = Selector(model, s::LevelSource(1)) != kNotInUse;
    for (int level = 1; level <= reg::miv::kLevelCount; ++level) {
        const long long source = Selector(model, s::LevelSource(level));
        const bool inUse =
            source != kNotInUse && (level == 1 || source != kOffsetLevel1 || level1InUse);
        if (!inUse) {
            BlankRow(BySlot(rows, s::LevelOutputConf(level)));
            BlankRow(BySlot(rows, s::LevelHysteresis(level)));
        }
    }
}

// With source 0, blanks rows first + 1 to first + 6 (type through filter), so for output 2 that is
// slots 149-154. The source row itself always stays.
void MivAnalogueRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (const int first : {s::kAnalogue1, s::kAnalogue2}) {
        if (Selector(model, first + s::kAnalogueSource) != 0)
            continue;
        for (int slot = first + 1; slot < first + static_cast<int>(kAnalogueOutputRows); ++slot)
            BlankRow(BySlot(rows, slot));
    }
}

// The derivation-time button shows only while automatic derivation is 0.
void MivFlowRateRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    BySlot(rows, s::kDerivationTime).buttonShown = Selector(model, s::kAutomaticDerivation) == 0;
}

// Relies on BatchRows' layout: from row 4, rows come in pairs of type and name. The type is read
// from the Batch group. A NaN or infinite type leaves the name as it is. Any finite type that
// truncates to 0, such as 0.7 or -0.5, clears it.
void MivBatchRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (std::size_t i = kBatchSettingRows; i + 1 < rows.size(); i += 2) {
        const float type = model.GetValue({SlotGroup::Batch, rows[i].slot});
        if (std::isfinite(type) && std::trunc(type) == 0.0F) // "Not used"
            rows[i + 1].value.clear();
    }
}

} // namespace pondix
