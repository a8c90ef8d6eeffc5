#pragma once
// One MIV batching activity on twenty rows: which of the activity's 25 parameters each row shows
// follows from the activity type, the batching mode and the acknowledge type. The layout and the
// texts of the rows are plain data here; the dialog only puts them into its controls.
#include <array>
#include <string>
#include <vector>

namespace pondix {

class CSetUpModel;

inline constexpr int kActivityRowCount = 20;
// What a row shows besides an activity parameter (0-24).
inline constexpr int kActivityRowUnused = -1;
inline constexpr int kActivityRowName = -2; // the activity's name, a text parameter

// What the ">>" of a row opens.
enum class ActivityEntry { Choice, Number, Name };

// A row of the dialog: its controls (0 when it has none) and its entry.
struct ActivityRowDef {
    int labelId;
    int valueId;
    int unitId;
    int buttonId;
    ActivityEntry entry;
};
extern const std::array<ActivityRowDef, kActivityRowCount> kActivityRows;

using ActivityLayout = std::array<int, kActivityRowCount>;

// The parameter position each row shows (kActivityRowUnused, or kActivityRowName on row 2) for
// an activity of this type, batching mode (0 one phase, otherwise fine and coarse) and
// acknowledge type (0 no test).
ActivityLayout LayoutActivity(long long type, long long batchingMode, long long acknowledgeType);

struct ActivityRowView {
    bool shown = false;  // value and ">>"; a hidden row has empty texts
    int batchSlot = -1;  // the batch slot a parameter row writes
    int stringSlot = -1; // the text slot the name row writes
    std::string label;   // without the activity prefix
    std::string value;
    std::string unit;
};
using ActivityView = std::array<ActivityRowView, kActivityRowCount>;

// The rows of activity k (1-6) as the model holds them.
ActivityView ComputeActivityView(const CSetUpModel& model, int activity);
// Every text a row of activity k can show, whatever its type: the labels, the choice texts and
// the units (with the units the fine and inflight values can follow).
struct ActivityTexts {
    std::vector<std::string> labels;
    std::vector<std::string> choices;
    std::vector<std::string> units;
};
ActivityTexts PossibleActivityTexts(const CSetUpModel& model, int activity);

} // namespace pondix
