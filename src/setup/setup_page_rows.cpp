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
        if (row.slot >= 0) {
            shown.value = model.GetValueText(row.slot);
            if (row.unitId != 0)
                shown.unit = model.GetUnit(row.slot);
        }
        view.rows.push_back(shown);
    }
    if (page.rule != nullptr)
        page.rule(model, context, view.rows);
    if (dashes) {
        for (RowView& row : view.rows)
            row.value = kSetUpDashes;
    }
    return view;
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

long long Selector(const CSetUpModel& model, int slot) {
    const float value = model.GetValue(slot);
    if (!std::isfinite(value) || std::fabs(value) > 1.0e15F)
        return -1'000'000'000'000'000LL;
    return static_cast<long long>(value);
}

} // namespace pondix
