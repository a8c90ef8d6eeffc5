/*
 * Works out what a set-up page shows from the model and the page's definition: each row's label,
 * value, unit and its enabled, visible and button state. ComputePageView builds one RowView per
 * table row from the row's slot. It then lets the page's rule rewrite rows, then lets
 * ApplyCalibrationLayout lay out a calibration page, and sets the dashes last. PossibleLabels
 * gathers every text a row's label can take under any calibration method. The helpers at the end
 * turn float slot values into list positions, ints and selectors after checking for NaN, infinity
 * and out-of-range values, and the rules use these to pick their cases.
 */
#include "setup/setup_page_rows.h"

#include "resources/string_table.h"

#include <cmath>

namespace pondix {
namespace {
// In front of the label of a calibration point the instrument has not stored yet.
constexpr const char* kUnstoredPointMark = "* ";
} // namespace

// A fixed label wins over the slot's label. The slot's label is used only when the row has a slot
// and a label control, and every other row gets an empty string.
std::vector<std::string> PageLabels(const CSetUpModel& model, const SetUpPageDef& page) {
    std::vector<std::string> labels;
    labels.reserve(page.rows.size());
    for (const PageRow& row : page.rows)
        labels.push_back(row.fixedLabelId != 0               ? LoadString(row.fixedLabelId)
                         : row.slot >= 0 && row.labelId != 0 ? model.GetLabel(row.Key())
                                                             : std::string());
    return labels;
}

std::vector<std::vector<std::string>> PossibleLabels(const CSetUpModel& model,
                                                     const SetUpPageDef& page) {
    std::vector<std::vector<std::string>> labels;
    for (std::string& label : PageLabels(model, page))
        labels.push_back({std::move(label)});
    const CalibrationDef* def = page.calibration;
    if (def == nullptr)
        return labels;
    // firstPointRow counts from 1, so this is a zero-based cell index. With firstPointRow 1 and
    // pointCount 2, cells 0 and 1 also get a marked variant.
    const auto firstPoint = static_cast<std::size_t>(def->firstPointRow - 1);
    const auto points = static_cast<std::size_t>(def->pointCount);
    for (const std::vector<CalibrationCell>& cells : def->cells) {
        // A method's cell list longer than the page's rows is cut at the last page row.
        for (std::size_t r = 0; r < cells.size() && def->firstRow + r < labels.size(); ++r) {
            if (cells[r].slot < 0)
                continue;
            std::vector<std::string>& row = labels[def->firstRow + r];
            row.push_back(model.GetLabel(cells[r].slot));
            // For a label such as "Point 1", this adds "* Point 1" as a further possible text.
            if (def->statusRegister != 0 && r >= firstPoint && r < firstPoint + points)
                row.push_back(kUnstoredPointMark + row.back());
        }
    }
    return labels;
}

PageView ComputePageView(const CSetUpModel& model, const SetUpPageDef& page,
                         const PageContext& context, bool dashes) {
    PageView view;
    view.dashes = dashes;
    const std::vector<std::string> labels = PageLabels(model, page);
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const PageRow& row = page.rows[i];
        RowView shown;
        shown.label = labels[i];
        shown.slot = row.slot;
        shown.entry = row.entry;
        shown.group = row.group;
        // Rows with slot -1 keep an empty value and unit. A unit is fetched only when the row has
        // a unit control.
        if (row.slot >= 0) {
            shown.value = model.GetValueText(row.Key());
            if (row.unitId != 0)
                shown.unit = model.GetUnit(row.Key());
        }
        view.rows.push_back(shown);
    }
    // The order matters: the calibration layout overwrites whatever the rule did to the
    // calibration rows. Dashes come last, so they replace the value of every row, hidden ones too.
    if (page.rule != nullptr)
        page.rule(model, context, view.rows);
    if (page.calibration != nullptr)
        ApplyCalibrationLayout(model, *page.calibration, context, view.rows, view.info);
    if (dashes) {
        for (RowView& row : view.rows)
            row.value = kSetUpDashes;
    }
    return view;
}

void ApplyCalibrationLayout(const CSetUpModel& model, const CalibrationDef& def,
                            const PageContext& context, std::vector<RowView>& rows,
                            std::string& info) {
    enum Method : long long { kDataSheet = 0, kDeadweight = 1, kTable = 2 };
    const long long method = Selector(model, def.methodSlot);
    // For an unknown method, cells stays empty, so every calibration row gets cell slot -1 and is
    // hidden.
    const bool known = method >= 0 && method < static_cast<long long>(def.cells.size());
    info.clear();
    // Only as many rows as the page has: an unknown method shows none of them.
    const std::size_t rowCount = rows.size() - def.firstRow;
    for (std::size_t r = 0; r < rowCount; ++r) {
        RowView& row = rows[def.firstRow + r];
        const auto& cells =
            known ? def.cells[static_cast<std::size_t>(method)] : std::vector<CalibrationCell>{};
        const CalibrationCell cell = r < cells.size() ? cells[r] : CalibrationCell{};
        // Each calibration row starts from a fresh RowView, so its group falls back to Value and
        // earlier rule changes are dropped.
        row = RowView{};
        row.slot = cell.slot;
        row.entry = cell.entry;
        if (cell.slot < 0) {
            row.visible = false;
            row.buttonShown = false;
            continue;
        }
        row.label = model.GetLabel(cell.slot);
        row.value = model.GetValueText(cell.slot);
        row.unit = model.GetUnit(cell.slot);
        row.buttonShown = cell.entry != RowEntry::None;
        row.liveWeight = cell.entry == RowEntry::SetZero;
    }
    // Maps a calibration row (from 1) to its page row. With firstRow 10, calibration row 5 is
    // rows[14].
    const auto at = [&](int calibrationRow) -> RowView& {
        return rows[def.firstRow + static_cast<std::size_t>(calibrationRow - 1)];
    };
    if (method == kDataSheet) {
        // Rated outputs 2 to 4 apply as far as there are transducers; a count outside 1-4 leaves
        // them all open.
        const long long transducers = Selector(model, def.transducerCountSlot);
        if (transducers >= 1 && transducers <= 4) {
            for (int k = 2; k <= 4; ++k)
                at(k + 3).enabled = transducers >= k;
        }
        return;
    }
    if (method != kDeadweight && method != kTable)
        return;
    if (method == kDeadweight && def.zeroOffsetSlot >= 0) {
        // The instrument measures calibration points only without a zero offset.
        const bool noOffset = model.GetValue(def.zeroOffsetSlot) == 0.0F;
        for (int n = 1; n <= def.pointCount; ++n)
            at(def.firstPointRow + n - 1).buttonEnabled = noOffset;
    }
    if (def.pointCountSlot >= 0) {
        // Points beyond the number in use (2 up to all) do not apply; the others are entered
        // only while the live values come in.
        const long long inUse = Selector(model, def.pointCountSlot);
        // With pointCount 5 and inUse 3, the value and signal rows of points 1 to 3 stay enabled
        // and those of points 4 and 5 are disabled. An inUse of 7 leaves all five enabled.
        const bool counted = inUse >= 2 && inUse <= def.pointCount;
        for (int n = 1; n <= def.pointCount; ++n) {
            for (const int r : {def.firstPointRow + n - 1, def.firstSignalRow + n - 1}) {
                RowView& row = at(r);
                row.enabled = !counted || n <= inUse;
                row.buttonEnabled = context.liveOk;
            }
        }
    }
    if (method == kDeadweight && def.statusRegister != 0) {
        // Keeps the lowest pointCount bits. With pointCount 2 and status 0b110, unstored is 0b10,
        // so only point 2 is marked.
        const int unstored = context.calibrationStatus & ((1 << def.pointCount) - 1);
        for (int n = 1; n <= def.pointCount; ++n) {
            if ((unstored & (1 << (n - 1))) != 0) {
                RowView& row = at(def.firstPointRow + n - 1);
                row.label = kUnstoredPointMark + row.label;
            }
        }
        if (unstored != 0)
            info = LoadString(def.infoTextId);
    }
}

std::string DiagnosticsAnalogueUnit(const CSetUpModel& model, const DiagnosticsDef& def) {
    const long long type = Selector(model, def.analogueTypeSlot);
    const auto count = static_cast<long long>(def.unitByType.size());
    int id = -1;
    if (type >= count)
        id = -1;
    else if (type >= 0)
        id = def.unitByType[static_cast<std::size_t>(type)];
    else
        id = def.belowZeroUnitId;
    if (id < 0)
        return kUnknownUnit;
    return id == 0 ? std::string() : LoadString(id);
}

void BlankRow(RowView& row) {
    row.value.clear();
    row.unit.clear();
    row.enabled = false;
}

// Only the Value group is matched, so a row showing the same slot number from another group is
// skipped.
RowView& BySlot(std::vector<RowView>& rows, int slot) {
    for (RowView& row : rows) {
        if (row.slot == slot && row.group == SlotGroup::Value)
            return row;
    }
    return rows.front(); // not reached: the rules name only slots of their page
}

// For example, 2.9 gives 2 while -0.5 and NaN give -1.
int ChoiceIndex(float value) {
    if (!std::isfinite(value) || value < 0.0F || value >= 2147483647.0F)
        return -1;
    return static_cast<int>(value);
}

// For example, -3.7 gives -3 and 3e9 gives 2147483647.
int TruncatedInteger(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0F)
        return 2147483647;
    if (value <= -2147483648.0F)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

long long Selector(const CSetUpModel& model, int slot) {
    return SelectorOf(model.GetValue(slot));
}

// A non-finite or huge value gives a large negative number that fails every method and count check
// above. A small negative such as -1.5 gives -1, which DiagnosticsAnalogueUnit treats as below
// zero.
long long SelectorOf(float value) {
    if (!std::isfinite(value) || std::fabs(value) > 1.0e15F)
        return -1'000'000'000'000'000LL;
    return static_cast<long long>(value);
}

} // namespace pondix
