#pragma once
// Set-up pages as data: a page is a table of rows (label, value, unit and ">>" button, each known
// by its control number) bound to model slots, plus one rule function that blanks, disables or
// hides rows under the values the model holds. The same engine fills every page of every family;
// the Qt page only puts the result into its controls.
#include "setup/setup_model.h"

#include <span>
#include <string>
#include <vector>

namespace pondix {

// What the ">>" button of a row opens.
enum class RowEntry {
    None,           // no button
    Choice,         // the slot's choice texts
    Number,         // a number, the value text as initial text
    AnalogueAdjust, // the analogue output adjustment
};

struct PageRow {
    int slot;    // the model slot, or -1 for a row the model does not hold
    int labelId; // control numbers; 0 when the row has no such control
    int valueId;
    int unitId;
    int buttonId;
    RowEntry entry;
    int fixedLabelId = 0; // a string id shown instead of the slot's label
    int warningId = 0;    // a choice asks this before it writes
};

// What a page's rules may depend on beyond the model.
struct PageContext {
    int typeIndex = 0;
    bool editMode = false;
};

// One row as the page shows it.
struct RowView {
    std::string label;
    std::string value;
    std::string unit;
    bool enabled = true; // label and ">>" button
    bool visible = true; // the whole row
};

struct PageView {
    std::vector<RowView> rows;
    // A failed read: the values are dashes, and units and enabling stay as they were.
    bool dashes = false;
};

// Blanks, disables, hides or rewrites rows of the view computed from the model.
using PageRule = void (*)(const CSetUpModel& model, const PageContext& context,
                          std::vector<RowView>& rows);

struct SetUpPageDef {
    const char* className; // the page's name, e.g. COrvSetUpLevelPropPage
    int dialogId;
    const char* title; // the tab caption
    std::span<const PageRow> rows;
    PageRule rule = nullptr;
    // The page reads the set-up with the special texts at each activation and takes its labels
    // and units again from them.
    bool readsTexts = false;
    // The page shows live values of its own rather than the set-up (no show-mode re-read).
    bool ownRefresh = false;
};

// The labels of a page's rows: the slot's label, or the row's fixed text.
std::vector<std::string> PageLabels(const CSetUpModel& model, const SetUpPageDef& page);
// The page as it shows the model: every row's value and unit from its slot, then the page's
// rules; with dashes, every value is "----------".
PageView ComputePageView(const CSetUpModel& model, const SetUpPageDef& page,
                         const PageContext& context, bool dashes);
// A row that does not apply: empty value and unit, label and button disabled.
void BlankRow(RowView& row);
// A slot's value as a list position: truncated, -1 when it is no position.
int ChoiceIndex(float value);
// A slot's value as a selector (truncated towards zero); a value that is no number selects
// nothing any rule knows.
long long Selector(const CSetUpModel& model, int slot);

} // namespace pondix
