/*
 * Builds row tables that two families' set-up pages share, plus the rules that adjust those rows
 * when they are shown. The row builders number consecutive rows from a family's first slot, so the
 * same control numbers serve families whose slots lie elsewhere, while rows with slot -1 carry
 * only controls. CalibrationLayoutAfter derives the calibration slots from the calibration type's
 * slot and, for each calibration type, pairs the right-hand rows with a slot and an entry kind.
 * The rule functions read selectors from the model and blank or hide entries of the RowView list.
 */
#include "setup/transmitter_pages.h"

#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

using E = RowEntry;

// The calibration rows' controls: label, value, unit, ">>".
constexpr int kCalibrationControls[kCalibrationRowCount][4] = {
    {1094, 1059, 1060, 1058}, {1095, 1062, 1063, 1061}, {1096, 1065, 1066, 1064},
    {1097, 1068, 1069, 1067}, {1098, 1071, 1072, 1070}, {1099, 1074, 1075, 1073},
    {1100, 1077, 1078, 1076}, {1101, 1080, 1081, 1079}, {1102, 1084, 1085, 1083},
};

// One row per special parameter, in the same label, value, unit, ">>" order, indexed by the row
// number in SpecialRows.
constexpr int kSpecialControls[kSpecialRowCount][4] = {
    {1156, 1126, 1127, 1128}, {1114, 1130, 1131, 1129}, {1115, 1133, 1134, 1132},
    {1116, 1136, 1137, 1135}, {1117, 1139, 1140, 1138}, {1118, 1142, 1143, 1141},
    {1119, 1145, 1146, 1144}, {1120, 1148, 1149, 1147}, {1121, 1151, 1152, 1150},
    {1122, 1154, 1155, 1153},
};

// These rows all carry slot -1; the two relay rows and the analogue row name their test register
// directly, while the two status rows take no entry.
constexpr std::array<PageRow, kDiagnosticsRowCount> kDiagnosticsRows = {{
    {-1, 1107, 1103, 0, 0, E::None, str::kStatusInput1},
    {-1, 1108, 1104, 0, 0, E::None, str::kStatusInput2},
    {-1, 1109, 1105, 0, 1059, E::TestSwitch, str::kTestRelay1, 0, reg::kTestRelay1},
    {-1, 1110, 1106, 0, 1060, E::TestSwitch, str::kTestRelay2, 0, reg::kTestRelay2},
    {-1, 1052, 1027, 1053, 1032, E::TestNumber, str::kTestAnalogue, 0, reg::kTestAnalogue},
}};

} // namespace

// Row k takes slot firstSlot + k; for example firstSlot 40 puts the security lock at 45 and the
// password at 46.
std::array<PageRow, kGeneralRowCount> GeneralRows(int firstSlot) {
    // language, start mode, display contrast, zero function, more views, security lock, password
    return {{
        {firstSlot, 1120, 1022, 0, 1028, E::Choice},
        {firstSlot + 1, 1121, 1001, 0, 1023, E::Choice},
        {firstSlot + 2, 1122, 1003, 0, 1024, E::Choice},
        {firstSlot + 3, 1123, 1004, 0, 1025, E::Choice},
        {firstSlot + 4, 1124, 1005, 0, 1029, E::Choice},
        {firstSlot + 5, 1125, 1002, 0, 1026, E::Choice},
        {firstSlot + 6, 1045, 1006, 0, 1027, E::Code},
    }};
}

// The first six rows have slots; the nine right-hand rows get slot -1 here, and the layout from
// CalibrationLayoutAfter decides their content.
std::array<PageRow, kCalibrationPageRowCount> CalibrationRows(int firstSlot) {
    std::array<PageRow, kCalibrationPageRowCount> rows = {{
        {firstSlot, 1111, 1054, 0, 1056, E::Choice},        // measurement unit
        {firstSlot + 1, 1112, 1030, 0, 1035, E::Choice},    // resolution
        {firstSlot + 2, 1113, 1055, 1057, 1031, E::Number}, // capacity
        {firstSlot + 3, 1114, 1032, 0, 1036, E::Choice},    // mains frequency
        {firstSlot + 4, 1115, 1034, 0, 1037, E::Choice},    // digital bandwidth
        {firstSlot + 5, 1116, 1038, 0, 1041, E::Choice, 0, str::kNewCalibrationQuestion},
    }};
    // The right half: the calibration type chooses what each row shows.
    for (int r = 0; r < kCalibrationRowCount; ++r) {
        const int* c = kCalibrationControls[r];
        // Right-hand row r lands at index 6 + r, so the nine rows fill indices 6 to 14 behind the
        // six left rows.
        rows[kCalibrationLeftRowCount + static_cast<std::size_t>(r)] = {-1,   c[0], c[1],
                                                                        c[2], c[3], E::None};
    }
    return rows;
}

// Requires the family's calibration slots to follow the type slot in exactly this order. For
// example type slot 40 gives factor 41, transducers 42, rated load 43, rated outputs 44 to 47,
// points 48 and 49, signals 50 and 51, set zero 52 and zero offset 53.
CalibrationDef CalibrationLayoutAfter(int calibrationTypeSlot) {
    const int factor = calibrationTypeSlot + 1;
    const int transducers = factor + 1;
    const int ratedLoad = transducers + 1;
    const int ratedOutput1 = ratedLoad + 1; // four of them
    const int point1 = ratedOutput1 + 4;
    const int point2 = point1 + 1;
    const int signal1 = point2 + 1;
    const int signal2 = signal1 + 1;
    const int setZero = signal2 + 1;
    const int zeroOffset = setZero + 1;
    // One list per calibration type, as its comment names it; the data sheet list fills all nine
    // right-hand rows, the other two six each.
    return {
        calibrationTypeSlot,
        transducers,
        zeroOffset,
        kCalibrationLeftRowCount,
        {
            // Data sheet
            {{factor, E::Number},
             {transducers, E::Number},
             {ratedLoad, E::Number},
             {ratedOutput1, E::Number},
             {ratedOutput1 + 1, E::Number},
             {ratedOutput1 + 2, E::Number},
             {ratedOutput1 + 3, E::Number},
             {setZero, E::SetZero},
             {zeroOffset, E::Number}},
            // Deadweight: the instrument measures the signal of each point
            {{point1, E::CalibrationPoint},
             {point2, E::CalibrationPoint},
             {signal1, E::None},
             {signal2, E::None},
             {setZero, E::SetZero},
             {zeroOffset, E::Number}},
            // Table: values and signals by hand
            {{point1, E::Number},
             {point2, E::Number},
             {signal1, E::Number},
             {signal2, E::Number},
             {setZero, E::SetZero},
             {zeroOffset, E::Number}},
        },
    };
}

std::array<PageRow, kSpecialRowCount> SpecialRows(int firstSlot) {
    // Value-initialised first, then each row gets slot firstSlot + k; for example firstSlot 60
    // gives rows on slots 60 to 69.
    std::array<PageRow, kSpecialRowCount> rows{};
    for (std::size_t k = 0; k < kSpecialRowCount; ++k) {
        const int* c = kSpecialControls[k];
        rows[k] = {firstSlot + static_cast<int>(k), c[0], c[1], c[2], c[3], E::Number};
    }
    return rows;
}

const std::array<PageRow, kDiagnosticsRowCount>& DiagnosticsRows() {
    return kDiagnosticsRows;
}

void ApplyGeneralRule(const CSetUpModel& model, const PageContext& context,
                      std::vector<RowView>& rows, const GeneralSlots& slots) {
    // With the security lock selector at 1 the row shows a fixed mask in place of the stored
    // value; any other selector blanks it.
    RowView& password = BySlot(rows, slots.password);
    if (Selector(model, slots.securityLock) == 1)
        password.value = "* * * *";
    else
        BlankRow(password);
    // Only the ORV 5P type hides the contrast row; other types leave its visibility untouched.
    if (context.typeIndex == kTypeOrv5P)
        BySlot(rows, slots.displayContrast).visible = false;
}

void ApplySerialPortRule(const CSetUpModel& model, std::vector<RowView>& rows,
                         const SerialPortSlots& slots) {
    struct Applies {
        bool line;    // baud rate and data format
        bool address; // instrument address
        bool display; // the external display rows
    };
    // Indexed by the serialport mode selector. For example mode 2 keeps only the address, blanking
    // baud rate, data format and the display rows.
    constexpr Applies kByMode[] = {
        {false, false, false}, // not in use
        {true, true, false},   // Modbus
        {false, true, false},  // Modbus auto
        {true, false, true},   // external display
        {true, true, true},    // special
    };
    const long long mode = Selector(model, slots.mode);
    // A selector outside 0 to 4 is treated like mode 0, so every row this rule covers is blanked.
    const Applies applies = mode >= 0 && mode < 5 ? kByMode[mode] : kByMode[0];
    // Rows are only ever blanked here; rows that apply are left as they came.
    const auto blank = [&rows](int slot, bool applied) {
        if (!applied)
            BlankRow(BySlot(rows, slot));
    };
    blank(slots.baudRate, applies.line);
    blank(slots.dataFormat, applies.line);
    blank(slots.address, applies.address);
    for (const int slot : slots.display)
        blank(slot, applies.display);
}

// Row k is visible only below the special count: a count of 3 shows rows 0 to 2, and a count of 0
// or less hides them all.
void SpecialMenuRule(const CSetUpModel& model, const PageContext&, std::vector<RowView>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].visible = static_cast<int>(k) < model.GetSpecialCount();
}

} // namespace pondix
