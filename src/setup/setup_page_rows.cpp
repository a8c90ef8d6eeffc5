#include "setup/setup_page_rows.h"

#include "resources/string_table.h"

#include <cmath>

namespace pondix {

std::vector<std::string> PageLabels(const CSetUpModel& model, const SetUpPageDef& page) {
    std::vector<std::string> labels;
    labels.reserve(page.rows.size());
    for (const PageRow& row : page.rows)
        labels.push_back(row.fixedLabelId != 0 ? LoadString(row.fixedLabelId)
                         : row.slot >= 0       ? model.GetLabel(row.slot)
                                               : std::string());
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
        if (row.slot >= 0) {
            shown.value = model.GetValueText(row.slot);
            if (row.unitId != 0)
                shown.unit = model.GetUnit(row.slot);
        }
        view.rows.push_back(shown);
    }
    if (page.rule != nullptr)
        page.rule(model, context, view.rows);
    if (page.calibration != nullptr)
        ApplyCalibrationLayout(model, *page.calibration, view.rows);
    if (dashes) {
        for (RowView& row : view.rows)
            row.value = kSetUpDashes;
    }
    return view;
}

void ApplyCalibrationLayout(const CSetUpModel& model, const CalibrationDef& def,
                            std::vector<RowView>& rows) {
    enum Method : long long { kDataSheet = 0, kDeadweight = 1, kTable = 2 };
    const long long method = Selector(model, def.methodSlot);
    const bool known = method >= 0 && method < kCalibrationMethodCount;
    for (int r = 0; r < kCalibrationRowCount; ++r) {
        RowView& row = rows[def.firstRow + static_cast<std::size_t>(r)];
        const CalibrationCell cell =
            known ? def.cells[method][r] : CalibrationCell{}; // an unknown method shows no rows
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
    } else if (method == kDeadweight) {
        // The instrument measures calibration points only without a zero offset.
        const bool noOffset = model.GetValue(def.zeroOffsetSlot) == 0.0F;
        at(1).buttonEnabled = noOffset;
        at(2).buttonEnabled = noOffset;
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

int ChoiceIndex(float value) {
    if (!std::isfinite(value) || value < 0.0F || value >= 2147483647.0F)
        return -1;
    return static_cast<int>(value);
}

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
    const float value = model.GetValue(slot);
    if (!std::isfinite(value) || std::fabs(value) > 1.0e15F)
        return -1'000'000'000'000'000LL;
    return static_cast<long long>(value);
}

} // namespace pondix
