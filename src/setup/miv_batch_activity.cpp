/*
 * Describes the twenty rows of the batching activity dialog and which of them one activity uses.
 * kActivityRows gives each row's string ids. LayoutActivity maps rows to parameter positions from
 * the activity type, batching mode and acknowledge type. ComputeActivityView reads those three
 * values from the model, lays out the rows and fills in labels, values and units from the
 * activity's slots. PossibleActivityTexts collects every label, unit and choice text an activity
 * could show.
 */
#include "setup/miv_batch_activity.h"

#include "instrument/read_text.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"

namespace pondix {

using E = ActivityEntry;

// label, value, unit, ">>", entry: rows 1-20 of the batching activity dialog.
const std::array<ActivityRowDef, kActivityRowCount> kActivityRows = {{
    {1121, 1340, 0, 1348, E::Choice},    {1338, 1339, 0, 1347, E::Name},
    {1122, 1341, 0, 1349, E::Choice},    {1123, 1342, 0, 1350, E::Choice},
    {1124, 1026, 0, 1032, E::Choice},    {1125, 1027, 0, 1033, E::Choice},
    {1336, 1343, 1345, 1351, E::Number}, {1282, 1287, 1291, 1294, E::Number},
    {1283, 1288, 1292, 1295, E::Number}, {1284, 1289, 1297, 1296, E::Number},
    {1285, 1299, 1300, 1298, E::Number}, {1302, 1303, 1304, 1301, E::Number},
    {1306, 1307, 1308, 1305, E::Number}, {1310, 1311, 1312, 1309, E::Number},
    {1328, 1329, 0, 1327, E::Choice},    {1325, 1326, 0, 1324, E::Choice},
    {1322, 1323, 0, 1321, E::Choice},    {1319, 1320, 0, 1318, E::Choice},
    {1337, 1344, 0, 1352, E::Choice},    {1333, 1334, 1335, 1332, E::Number},
}};

namespace {

// The activity types and the parameter positions they lay out.
enum ActivityType : long long {
    // These are the type values LayoutActivity switches on, after SelectorOf has read them from
    // the model.
    kNotUsed = 0,
    kWeighIn = 1,
    kWeighOut = 2,
    kDump = 3,
    kFill = 4,
    kTimer = 5,
    kTimerWithOutput = 6,
    kLatchOn = 7,
    kLatchOff = 8,
    kManual = 9,
    kPulse = miv_batch::kPulseBatching,
};
// The positions inside an activity.
using miv_batch::kAcknowledgeInputNo;
using miv_batch::kAcknowledgeType;
using miv_batch::kBatchingMode;
using miv_batch::kCoarseOutputNo;
using miv_batch::kEnterWeight;
using miv_batch::kFineOnDuringCoarse;
using miv_batch::kFineOutputNo;
using miv_batch::kFineValue;
using miv_batch::kHighLevel;
using miv_batch::kInflightFactor;
using miv_batch::kInflightValue;
using miv_batch::kLowLevel;
using miv_batch::kMinusTolerance;
using miv_batch::kNoOfDecimals;
using miv_batch::kOnDuringHalt;
using miv_batch::kOutputNo;
using miv_batch::kPlusTolerance;
using miv_batch::kPrintWeight;
using miv_batch::kPulseInputNo;
using miv_batch::kPulsingTime;
using miv_batch::kScaleFactor;
using miv_batch::kTimeoutValue;
using miv_batch::kUnit;
using miv_batch::kWaitTime;

} // namespace

ActivityLayout LayoutActivity(long long type, long long batchingMode, long long acknowledgeType) {
    ActivityLayout layout;
    // Rows left at kActivityRowUnused are hidden. Row 1 holds the type on every path, so an unused
    // activity shows only that row.
    layout.fill(kActivityRowUnused);
    layout[0] = miv_batch::kActivityType;
    if (type == kNotUsed)
        return layout;
    // Row 2 is the name, which lives in the String group rather than among the batch positions.
    layout[1] = kActivityRowName;
    const bool acknowledged = acknowledgeType != 0;
    // Rows by their number (3-20).
    const auto put = [&layout](int row, int position) { layout[row - 1] = position; };
    // The acknowledge type on row n and, when it asks for one, its input on the row below.
    const auto acknowledge = [&](int row) {
        put(row, kAcknowledgeType);
        // An acknowledge type of 0 needs no input, so row n + 1 stays unused; any other value adds
        // the input there.
        if (acknowledged)
            put(row + 1, kAcknowledgeInputNo);
    };
    // Example: weigh in with batching mode 0 and acknowledge type 0 shows rows 1 to 4 and 8 to 15,
    // and hides rows 5 to 7 and 16 to 20.
    switch (type) {
    case kWeighIn:
    case kWeighOut:
    case kPulse:
        put(3, kBatchingMode);
        // A nonzero mode uses the coarse and fine outputs on rows 4 to 7, while mode 0 uses a
        // single output on row 4 and hides rows 5 to 7.
        if (batchingMode != 0) {
            put(4, kCoarseOutputNo);
            put(5, kFineOutputNo);
            put(6, kFineOnDuringCoarse);
            put(7, kFineValue);
        } else {
            put(4, kOutputNo);
        }
        put(8, kMinusTolerance);
        put(9, kPlusTolerance);
        put(10, kInflightFactor);
        put(11, kInflightValue);
        put(12, kWaitTime);
        put(13, kPulsingTime);
        put(14, kTimeoutValue);
        acknowledge(15);
        // Pulse batching adds rows 17 to 20, so row 16 is left for the acknowledge input when one
        // is used.
        if (type == kPulse) {
            put(17, kPulseInputNo);
            put(18, kNoOfDecimals);
            put(19, kUnit);
            put(20, kScaleFactor);
        }
        break;
    case kDump:
        put(3, kOutputNo);
        put(7, kLowLevel);
        put(8, kWaitTime);
        put(9, kTimeoutValue);
        acknowledge(15);
        break;
    case kFill:
        put(3, kOutputNo);
        put(7, kLowLevel);
        put(8, kHighLevel);
        put(9, kWaitTime);
        put(10, kTimeoutValue);
        acknowledge(15);
        break;
    case kTimer:
        acknowledge(3);
        break;
    case kTimerWithOutput:
    case kLatchOff:
        put(3, kOutputNo);
        acknowledge(4);
        break;
    case kLatchOn:
        put(3, kOutputNo);
        put(4, kOnDuringHalt);
        acknowledge(5);
        break;
    case kManual:
        put(3, kPrintWeight);
        put(4, kEnterWeight);
        break;
    default: // a type this program does not know lays out nothing more
        break;
    }
    return layout;
}

namespace {
// "3: Activity name:" is shown as the text after its number.
std::string NameLabel(const CSetUpModel& model, int activity) {
    // Activities count from 1 while string slots count from 0, so activity 1 takes string slot 0.
    const std::string label = model.GetLabel({SlotGroup::String, activity - 1});
    const std::size_t colon = label.find(':');
    // "3: Activity name:" becomes " Activity name:" and then, after the leading blanks are
    // dropped, "Activity name:". A label without a colon is kept whole, and one of blanks only
    // ends up empty.
    std::string shown = colon == std::string::npos ? label : label.substr(colon + 1);
    shown.erase(0, shown.find_first_not_of(' '));
    return shown;
}
} // namespace

ActivityTexts PossibleActivityTexts(const CSetUpModel& model, int activity) {
    ActivityTexts texts;
    texts.labels.push_back(NameLabel(model, activity));
    const auto choicesOf = [&](int slot, std::vector<std::string>& into) {
        const SlotKey key{SlotGroup::Batch, slot};
        if (!model.IsChoice(key))
            return;
        // Every choice text of the slot, from its first string id to its last, in order.
        for (int id = model.GetChoiceFirst(key); id <= model.GetChoiceLast(key); ++id)
            into.push_back(LoadString(id));
    };
    const int base = miv_batch::Slot(activity, 0);
    for (int position = 0; position < model.GetActivityLength(); ++position) {
        const int slot = base + position;
        texts.labels.push_back(model.GetLabel({SlotGroup::Batch, slot}));
        texts.units.push_back(model.GetUnit({SlotGroup::Batch, slot}));
        choicesOf(slot, texts.choices);
    }
    // The choices of the unit position are added to units, after the units of the individual
    // positions.
    choicesOf(base + miv_batch::kUnit, texts.units);
    return texts;
}

ActivityView ComputeActivityView(const CSetUpModel& model, int activity) {
    const int base = miv_batch::Slot(activity, 0);
    const ActivityLayout layout = LayoutActivity(
        SelectorOf(model.GetValue({SlotGroup::Batch, base + miv_batch::kActivityType})),
        SelectorOf(model.GetValue({SlotGroup::Batch, base + kBatchingMode})),
        SelectorOf(model.GetValue({SlotGroup::Batch, base + kAcknowledgeType})));
    ActivityView view;
    for (int row = 0; row < kActivityRowCount; ++row) {
        const int position = layout[static_cast<std::size_t>(row)];
        ActivityRowView& shown = view[static_cast<std::size_t>(row)];
        if (position == kActivityRowUnused)
            continue;
        shown.shown = true;
        if (position == kActivityRowName) {
            // The name row records only stringSlot, while the other rows record batchSlot, so a
            // caller can tell which group to edit.
            shown.stringSlot = activity - 1;
            shown.label = NameLabel(model, activity);
            // Trailing blanks are trimmed so that a padded stored name shows as typed.
            shown.value =
                WithoutTrailingBlanks(model.GetValueText({SlotGroup::String, shown.stringSlot}));
            continue;
        }
        shown.batchSlot = base + position;
        shown.label = model.GetLabel({SlotGroup::Batch, shown.batchSlot});
        shown.value = model.GetValueText({SlotGroup::Batch, shown.batchSlot});
        // Only rows with a nonzero unitId in kActivityRows show a unit; in the table, these are
        // exactly the Number rows.
        if (kActivityRows[static_cast<std::size_t>(row)].unitId != 0)
            shown.unit = model.GetUnit({SlotGroup::Batch, shown.batchSlot});
    }
    return view;
}

} // namespace pondix
