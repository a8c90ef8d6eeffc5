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
    {0, 1120, 1022, 0, 1028, E::Choice},  {1, 1121, 1001, 0, 1023, E::Choice},
    {2, 1331, 1332, 0, 1330, E::Choice},  {3, 1306, 1308, 0, 1307, E::Choice},
    {4, 1310, 1311, 0, 1309, E::Choice},  {5, 1313, 1314, 0, 1312, E::Choice},
    {6, 1122, 1002, 0, 1024, E::Choice},  {7, 1322, 1323, 0, 1321, E::Choice},
    {8, 1325, 1326, 0, 1324, E::Choice},  {9, 1328, 1329, 0, 1327, E::Choice},
    {10, 1315, 1316, 0, 1317, E::Choice}, {11, 1318, 1319, 0, 1320, E::Code},
    {12, 1126, 1003, 0, 1029, E::Choice}, {13, 1046, 1007, 0, 1030, E::Code},
};

constexpr PageRow kCalibParamRows[] = {
    {14, 1111, 1054, 0, 1056, E::Choice},    {15, 1112, 1030, 0, 1035, E::Choice},
    {16, 1113, 1055, 1057, 1031, E::Number}, {17, 1114, 1032, 0, 1036, E::Choice},
    {18, 1115, 1033, 0, 1037, E::Choice},    {19, 1116, 1058, 1059, 1034, E::Number},
    {20, 1117, 1060, 1061, 1038, E::Number}, {21, 1118, 1062, 1063, 1039, E::Number},
    {22, 1119, 1064, 1065, 1040, E::Number}, {23, 1120, 1042, 0, 1041, E::Choice},
    {24, 1121, 1066, 1067, 1043, E::Number}, {25, 1129, 1075, 1076, 1074, E::Number},
    {26, 1122, 1045, 0, 1044, E::Choice},    {27, 1123, 1068, 1069, 1046, E::Number},
    {28, 1124, 1048, 0, 1047, E::Choice},    {29, 1126, 1070, 1071, 1051, E::Number},
    {30, 1125, 1050, 0, 1049, E::Choice},    {31, 1128, 1073, 0, 1072, E::Choice},
};

// The type row, then sixteen rows whose slots follow the calibration type.
constexpr PageRow kCalibRows[] = {
    {32, 1116, 1038, 0, 1041, E::Choice, 0, str::kNewCalibrationQuestion},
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

// The slots of the calibration rows by type.
constexpr int kPoints = 41;        // values of points 1-6
constexpr int kPointSignals = 47;  // signals of points 1-6
constexpr int kPointCount = 40;    // number of calibration points
constexpr int kTransducers = 34;   // number of transducers
constexpr int kShuntSignal = 54;   // shunt transducer signal
constexpr int kSetZero = 55;       // set zero
constexpr int kInfoControl = 1376; // the calibration information text
constexpr int kCalibrationPointCount = 6;

std::vector<CalibrationCell> PointCells(RowEntry value, RowEntry signal) {
    std::vector<CalibrationCell> cells = {{kPointCount, E::Number}};
    for (int n = 0; n < kCalibrationPointCount; ++n)
        cells.push_back({kPoints + n, value});
    for (int n = 0; n < kCalibrationPointCount; ++n)
        cells.push_back({kPointSignals + n, signal});
    cells.insert(
        cells.end(),
        {{kShuntSignal, E::ShuntSignal}, {kSetZero, E::SetZero}, {s::kZeroOffset, E::Number}});
    return cells;
}

CalibrationDef MivCalibration() {
    CalibrationDef def{32, kTransducers, -1, 1, {}};
    def.cells = {
        // Data sheet
        {{s::kConversionFactor, E::Number},
         {kTransducers, E::Number},
         {s::kRatedLoad, E::Number},
         {36, E::Number},
         {37, E::Number},
         {38, E::Number},
         {39, E::Number},
         {kShuntSignal, E::ShuntSignal},
         {kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
        // Deadweight: the instrument measures the signal of each point as its value is entered
        PointCells(E::Number, E::None),
        // Table: values and signals by hand
        PointCells(E::Number, E::Number),
        // Shunt
        {{s::kConversionFactor, E::Number},
         {s::kShuntForce, E::Number},
         {kShuntSignal, E::ShuntSignal},
         {kSetZero, E::SetZero},
         {s::kZeroOffset, E::Number}},
    };
    def.firstPointRow = 2;
    def.firstSignalRow = 2 + kCalibrationPointCount;
    def.pointCount = kCalibrationPointCount;
    def.pointCountSlot = kPointCount;
    def.statusRegister = reg::miv::kCalibrationStatus;
    def.infoTextId = str::kCalibrationPointNotStored;
    def.infoControlId = kInfoControl;
    def.switchesResistorOff = true;
    def.entryTimeoutMs = 0;
    return def;
}

const CalibrationDef kMivCalibration = MivCalibration();

constexpr PageRow kCommRows[] = {
    {57, 1048, 1036, 0, 1032, E::Number}, {58, 1297, 1303, 0, 1300, E::Choice},
    {59, 1298, 1304, 0, 1301, E::Choice}, {60, 1299, 1305, 0, 1302, E::Choice},
    {61, 1309, 1312, 0, 1306, E::Choice}, {62, 1310, 1313, 0, 1307, E::Choice},
    {63, 1311, 1314, 0, 1308, E::Choice}, {64, 1318, 1321, 0, 1315, E::Choice},
    {65, 1319, 1322, 0, 1316, E::Choice}, {66, 1320, 1323, 0, 1317, E::Choice},
    {67, 1337, 1338, 0, 1336, E::Choice}, {68, 1327, 1330, 0, 1324, E::Choice},
    {69, 1328, 1331, 0, 1325, E::Choice}, {70, 1329, 1332, 0, 1326, E::Choice},
    {71, 1334, 1335, 0, 1333, E::Choice}, {72, 1047, 1029, 0, 1034, E::Choice},
    {73, 1046, 1028, 0, 1033, E::Choice}, {74, 1049, 1030, 0, 1035, E::Choice},
    {75, 1050, 1031, 0, 1037, E::Choice}, {76, 1051, 1038, 0, 1040, E::Choice},
    {77, 1052, 1041, 0, 1039, E::Choice}, {78, 1053, 1043, 0, 1042, E::Choice},
};

// Per level: source, output configuration, hysteresis; then the two setpoint sources.
constexpr PageRow kLevelRows[] = {
    {79, 1045, 1020, 0, 1021, E::Choice},    {80, 1046, 1024, 0, 1022, E::Choice},
    {81, 1042, 1001, 1037, 1023, E::Number}, {82, 1048, 1029, 0, 1025, E::Choice},
    {83, 1047, 1028, 0, 1026, E::Choice},    {84, 1044, 1003, 1040, 1027, E::Number},
    {85, 1050, 1034, 0, 1030, E::Choice},    {86, 1052, 1039, 0, 1036, E::Choice},
    {87, 1043, 1002, 1038, 1031, E::Number}, {88, 1051, 1035, 0, 1032, E::Choice},
    {89, 1055, 1054, 0, 1053, E::Choice},    {90, 1049, 1004, 1041, 1033, E::Number},
    {91, 1069, 1065, 0, 1059, E::Choice},    {92, 1073, 1072, 0, 1071, E::Choice},
    {93, 1063, 1005, 1067, 1060, E::Number}, {94, 1070, 1066, 0, 1061, E::Choice},
    {95, 1076, 1075, 0, 1074, E::Choice},    {96, 1064, 1006, 1068, 1062, E::Number},
    {97, 1087, 1083, 0, 1077, E::Choice},    {98, 1091, 1090, 0, 1089, E::Choice},
    {99, 1081, 1007, 1085, 1078, E::Number}, {100, 1088, 1084, 0, 1079, E::Choice},
    {101, 1094, 1093, 0, 1092, E::Choice},   {102, 1082, 1008, 1086, 1080, E::Number},
    {103, 1057, 1058, 0, 1056, E::Choice},   {104, 1096, 1097, 0, 1095, E::Choice},
};

constexpr PageRow kInputRows[] = {
    {105, 1185, 1193, 0, 1219, E::Choice}, {106, 1186, 1032, 0, 1220, E::Choice},
    {107, 1187, 1033, 0, 1218, E::Choice}, {108, 1188, 1194, 0, 1221, E::Choice},
    {109, 1189, 1195, 0, 1222, E::Choice}, {110, 1190, 1196, 0, 1223, E::Choice},
    {111, 1191, 1197, 0, 1224, E::Choice}, {112, 1192, 1198, 0, 1225, E::Choice},
    {113, 1199, 1202, 0, 1028, E::Choice}, {114, 1201, 1200, 0, 1034, E::Choice},
    {115, 1203, 1039, 0, 1029, E::Choice}, {116, 1209, 1206, 0, 1030, E::Choice},
    {117, 1210, 1207, 0, 1035, E::Choice}, {118, 1204, 1212, 0, 1036, E::Choice},
    {119, 1205, 1213, 0, 1037, E::Choice}, {120, 1211, 1208, 0, 1038, E::Choice},
    {121, 1214, 1217, 0, 1040, E::Choice}, {122, 1216, 1215, 0, 1041, E::Choice},
};

// Outputs 01 to 28: label, value and ">>" controls follow each other.
constexpr std::array<PageRow, 18> OutputRows() {
    std::array<PageRow, 18> rows{};
    for (int k = 0; k < 18; ++k)
        rows[static_cast<std::size_t>(k)] = {
            s::kFirstOutputUse + k, 1226 + k, 1244 + k, 0, 1262 + k, E::Choice};
    return rows;
}
constexpr auto kOutputRows = OutputRows();

constexpr int kForce1 = reg::miv::kAnalogue1Force;
constexpr int kForce2 = reg::miv::kAnalogue2Force;
constexpr PageRow kAnalogueRows[] = {
    {141, 1119, 1032, 0, 1036, E::Choice},
    {142, 1280, 1285, 0, 1292, E::Choice},
    {143, 1281, 1286, 1290, 1293, E::Number},
    {144, 1282, 1287, 1291, 1294, E::Number},
    {145, 1283, 1288, 0, 1295, E::AnalogueAdjust, 0, 0, kForce1},
    {146, 1284, 1289, 0, 1296, E::AnalogueAdjust, 0, 0, kForce1},
    {147, 1315, 1316, 0, 1314, E::Choice},
    {148, 1120, 1033, 0, 1037, E::Choice},
    {149, 1302, 1307, 0, 1297, E::Choice},
    {150, 1303, 1308, 1312, 1298, E::Number},
    {151, 1304, 1309, 1313, 1299, E::Number},
    {152, 1305, 1310, 0, 1300, E::AnalogueAdjust, 0, 0, kForce2},
    {153, 1306, 1311, 0, 1301, E::AnalogueAdjust, 0, 0, kForce2},
    {154, 1318, 1319, 0, 1317, E::Choice},
};
constexpr std::size_t kAnalogueOutputRows = 7;
constexpr PageBox kAnalogueBoxes[] = {
    {"Analog output no. 1", 0, kAnalogueOutputRows},
    {"Analog output no. 2", kAnalogueOutputRows, kAnalogueOutputRows},
};

constexpr PageRow kFlowRateRows[] = {
    {155, 1377, 1358, 0, 1359, E::Choice},
    {156, 1360, 1361, 0, 1362, E::Choice},
    {157, 1363, 1364, 0, 1365, E::Choice},
    {158, 1366, 1367, 1369, 1368, E::Number},
};

// The four batch settings, then per activity its type (with the ">>" of the activity) and name.
constexpr std::size_t kBatchSettingRows = 4;
constexpr int kActivityControls[kMivActivityCount][3] = {
    {1026, 1027, 1334}, {1034, 1035, 1335}, {1036, 1037, 1336},
    {1032, 1033, 1337}, {1038, 1039, 1338}, {1040, 1041, 1339},
};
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
        rows[at + 1] = {k - 1, 0, c[1], 0, 0, E::None, 0, 0, 0, G::String};
    }
    return rows;
}
constexpr auto kBatchRows = BatchRows();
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

SetUpPageDef Page(const char* className, int dialogId, const char* title,
                  std::span<const PageRow> rows, PageRule rule, std::size_t secondColumn) {
    SetUpPageDef page{className, dialogId, title, rows, rule};
    page.reread = PageGroup::Normal;
    page.secondColumn = secondColumn;
    return page;
}

std::array<SetUpPageDef, 11> MakePages() {
    SetUpPageDef calibration =
        Page("CMivSetUpCalibPropPage", 158, "Calibration", kCalibRows, nullptr, 0);
    calibration.calibration = &kMivCalibration;
    SetUpPageDef analogue = Page("CMivSetUpAnalogOutpPropPage", 157, "Analogue outputs",
                                 kAnalogueRows, MivAnalogueRule, kAnalogueOutputRows);
    analogue.boxes = kAnalogueBoxes;
    SetUpPageDef flowRate =
        Page("CMivSetUpFlowRatePropPage", 187, "Flow rate", kFlowRateRows, MivFlowRateRule, 0);
    flowRate.requiredOptions = kMivOptionFlowRate;
    SetUpPageDef batching = Page("CMivSetUpBatchPropPage", 184, "Batching", kBatchRows,
                                 MivBatchRule, kBatchSettingRows);
    batching.reread = PageGroup::Batch;
    batching.requiredOptions = kMivOptionBatching;
    batching.batching = true;
    batching.boxes = kActivityBoxes;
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

const std::array<SetUpPageDef, 11> kPages = MakePages();

// A row of the page by its slot; the rules name rows by the slots they show.
RowView& BySlot(std::vector<RowView>& rows, int slot) {
    for (RowView& row : rows) {
        if (row.slot == slot && row.group == SlotGroup::Value)
            return row;
    }
    return rows.front(); // not reached: the rules name only slots of their page
}

} // namespace

std::span<const SetUpPageDef> MivSetUpPages() {
    return kPages;
}

void MivGeneralRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kOn = 1;
    for (const auto& [lock, code] :
         {std::pair{10, s::kOperatorCode}, std::pair{12, s::kSetUpCode}}) {
        RowView& row = BySlot(rows, code);
        if (Selector(model, lock) == kOn)
            row.value = "* * * *";
        else
            BlankRow(row);
    }
}

void MivCalibParamRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kSpecialFilter = 3;
    constexpr long long kOff = 0;
    BySlot(rows, s::kFilterTime).buttonShown = Selector(model, 18) == kSpecialFilter;
    if (Selector(model, 26) == kOff) // overload check
        BlankRow(BySlot(rows, 27));
    if (Selector(model, 28) == kOff) // zero-tracking
        BlankRow(BySlot(rows, 29));
}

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
    constexpr Port kPorts[] = {{58, false}, {61, false}, {64, true}, {68, true}};
    const long long com2 = Selector(model, 61);
    bool display = false;
    bool printer = false;
    for (const Port& port : kPorts) {
        const bool onIoBus = port.hasPosition;
        const bool modeApplies = !onIoBus || com2 == kIoBus;
        blank(port.modeSlot, modeApplies);
        const long long m = modeApplies ? Selector(model, port.modeSlot) : 0;
        const bool line = full(m) || (port.modeSlot == 61 && m == kIoBus);
        blank(port.modeSlot + 1, line);
        blank(port.modeSlot + 2, full(m));
        if (port.hasPosition)
            blank(port.modeSlot + 3, full(m) || m == kModbusAuto);
        display = display || m == kExtDisplay || m == kSpecial;
        printer = printer || m == kPrinter || m == kPrinter850 || m == kSpecial;
    }
    for (const int slot : {72, 73})
        blank(slot, display);
    for (int slot = 74; slot <= 78; ++slot)
        blank(slot, printer);
}

void MivLevelRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    constexpr long long kNotInUse = 0;
    constexpr long long kOffsetLevel1 = 10;
    const bool level1InUse = Selector(model, s::LevelSource(1)) != kNotInUse;
    for (int level = 1; level <= reg::miv::kLevelCount; ++level) {
        const long long source = Selector(model, s::LevelSource(level));
        const bool inUse =
            source != kNotInUse && (level == 1 || source != kOffsetLevel1 || level1InUse);
        if (!inUse) {
            BlankRow(BySlot(rows, s::LevelSource(level) + 1));
            BlankRow(BySlot(rows, s::LevelHysteresis(level)));
        }
    }
}

void MivAnalogueRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (const int first : {s::kAnalogue1, s::kAnalogue2}) {
        if (Selector(model, first + s::kAnalogueSource) != 0)
            continue;
        for (int slot = first + 1; slot < first + static_cast<int>(kAnalogueOutputRows); ++slot)
            BlankRow(BySlot(rows, slot));
    }
}

void MivFlowRateRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    BySlot(rows, s::kDerivationTime).buttonShown = Selector(model, s::kAutomaticDerivation) == 0;
}

void MivBatchRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (std::size_t i = kBatchSettingRows; i + 1 < rows.size(); i += 2) {
        const float type = model.GetBatchValue(rows[i].slot);
        if (std::isfinite(type) && std::trunc(type) == 0.0F) // "Not used"
            rows[i + 1].value.clear();
    }
}

} // namespace pondix
