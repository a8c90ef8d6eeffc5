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
    // A calibration point: the instrument measures and stores it, which takes it up to
    // kCalibrationWaitMs; one attempt.
    CalibrationPoint,
    SetZero,    // as a calibration point, the entry starting at "0.0"
    TestSwitch, // Off or On to the row's test register
    TestNumber, // a number to the row's test register, the shown text as initial text
    Code,       // a number that is never shown: the entry starts empty
    // A calibration value typed by hand or measured with the calibration resistor connected
    // (the live values pause meanwhile).
    ShuntSignal,
    // The batching activity of the row's batch slot: a dialog of its own, offered in show mode
    // too.
    BatchActivity,
};

// What a page reads again after a value was entered: the whole set-up, or one group.
enum class PageGroup {
    All,     // every group, without the special texts
    Normal,  // the normal group
    Batch,   // the batch group without the strings
    Special, // the special group without the texts
};

// How long the instrument is given to store a calibration point.
inline constexpr int kCalibrationWaitMs = 15000;
inline constexpr const char* kSetZeroInitialText = "0.0";

struct PageRow {
    int slot;    // the model slot, or -1 for a row the model does not hold
    int labelId; // control numbers; 0 when the row has no such control
    int valueId;
    int unitId;
    int buttonId;
    RowEntry entry;
    int fixedLabelId = 0; // a string id shown instead of the slot's label
    int warningId = 0;    // a choice asks this before it writes
    // The test output register of the row: written by TestSwitch and TestNumber, set back to 0.0
    // when an AnalogueAdjust ends.
    int testRegister = 0;
    SlotGroup group = SlotGroup::Value;
    SlotKey Key() const { return {group, slot}; }
};

// What a page's rules may depend on beyond the model.
struct PageContext {
    int typeIndex = 0;
    bool editMode = false;
    // A calibration page: whether the last live read succeeded, and the calibration points the
    // instrument has not stored yet (bit 0 = point 1).
    bool liveOk = true;
    int calibrationStatus = 0;
};

// One row as the page shows it.
struct RowView {
    std::string label;
    std::string value;
    std::string unit;
    bool enabled = true;       // label, value, unit and ">>" button
    bool visible = true;       // the whole row
    bool buttonShown = true;   // the ">>" button, in edit mode
    bool buttonEnabled = true; // the ">>" button, besides enabled
    // What the row's ">>" writes: the slot (-1 for none) and the entry, from the row table unless
    // the rules choose them (the calibration rows follow the calibration method).
    int slot = -1;
    RowEntry entry = RowEntry::None;
    SlotGroup group = SlotGroup::Value;
    bool liveWeight = false; // the value is the live gross weight, not the slot's value
    SlotKey Key() const { return {group, slot}; }
};

struct PageView {
    std::vector<RowView> rows;
    // A failed read: the values are dashes, and units and enabling stay as they were.
    bool dashes = false;
    // The calibration information text below the rows.
    std::string info;
};

// Blanks, disables, hides or rewrites rows of the view computed from the model.
using PageRule = void (*)(const CSetUpModel& model, const PageContext& context,
                          std::vector<RowView>& rows);

// The right half of a calibration page: rows whose slots follow the calibration method.
inline constexpr int kCalibrationRowCount = 9; // the transmitters' calibration rows
struct CalibrationCell {
    int slot = -1; // -1: the row is not used by the method
    RowEntry entry = RowEntry::None;
};
struct CalibrationDef {
    int methodSlot; // 0 data sheet, 1 deadweight, 2 table, further methods as the cells say
    int transducerCountSlot;
    int zeroOffsetSlot;   // -1: the points do not depend on the zero offset
    std::size_t firstRow; // the page row of calibration row 1
    // One list of cells per method, one cell per calibration row.
    std::vector<std::vector<CalibrationCell>> cells;
    // The calibration points of deadweight and table: the calibration rows (from 1) of point 1's
    // value and signal, how many points there are, and the slot of the number in use (-1: all).
    int firstPointRow = 1;
    int firstSignalRow = 3;
    int pointCount = 2;
    int pointCountSlot = -1;
    // Where the instrument tells which points are not stored yet (0: it does not); deadweight
    // marks those points and shows infoTextId.
    int statusRegister = 0;
    int infoTextId = 0;
    int infoControlId = 0;
    // A calibration resistor left connected is switched off by the live timer.
    bool switchesResistorOff = false;
    // How long the instrument is given to store a calibration point or set zero.
    int entryTimeoutMs = kCalibrationWaitMs;
};

// The Diagnostics page: the unit of the forced analogue output follows the analogue output type.
struct DiagnosticsDef {
    int analogueTypeSlot;
    int fixedOutputSlot; // its decimals are those of the forced output
    // A unit text id per type from 0 (0: no unit); a higher type gives "???", a negative one
    // belowZeroUnitId (-1: "???").
    std::span<const int> unitByType;
    int belowZeroUnitId;
};

// Rows framed together under a title.
struct PageBox {
    const char* title;
    std::size_t firstRow;
    std::size_t rowCount;
};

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
    const CalibrationDef* calibration = nullptr;
    const DiagnosticsDef* diagnostics = nullptr;
    // What the page reads again after an entry.
    PageGroup reread = PageGroup::All;
    // The page shows the special parameters: without any it is not in the sheet, and its labels
    // are taken again from their texts at each activation.
    bool specials = false;
    // The page is in the sheet only with these options of the instrument (0: always).
    int requiredOptions = 0;
    // The one page of the batching set-up.
    bool batching = false;
    // The page row that begins the second column (0: one column; a calibration page splits at
    // its calibration rows).
    std::size_t secondColumn = 0;
    std::span<const PageBox> boxes = {};
};

// The labels of a page's rows: the slot's label, or the row's fixed text.
std::vector<std::string> PageLabels(const CSetUpModel& model, const SetUpPageDef& page);
// Every label each row of the page can show: its own, and on a calibration row those of every
// method, a point's with the mark of a point not stored as well.
std::vector<std::vector<std::string>> PossibleLabels(const CSetUpModel& model,
                                                     const SetUpPageDef& page);
// The page as it shows the model: every row's value and unit from its slot, then the page's
// rules; with dashes, every value is "----------".
PageView ComputePageView(const CSetUpModel& model, const SetUpPageDef& page,
                         const PageContext& context, bool dashes);
// The calibration rows of the view as the method, the transducer count, the zero offset, the
// number of points and the points not stored say; the information text goes to info.
void ApplyCalibrationLayout(const CSetUpModel& model, const CalibrationDef& def,
                            const PageContext& context, std::vector<RowView>& rows,
                            std::string& info);
// The unit of the forced analogue output on the Diagnostics page.
std::string DiagnosticsAnalogueUnit(const CSetUpModel& model, const DiagnosticsDef& def);
// A row that does not apply: empty value and unit, label and button disabled.
void BlankRow(RowView& row);
// The page's row of a value slot; the rules name rows by the slots they show (and name only slots
// of their page).
RowView& BySlot(std::vector<RowView>& rows, int slot);
// A slot's value as a list position: truncated, -1 when it is no position.
int ChoiceIndex(float value);
// A value truncated to an int, limited to what an int holds (0 for a value that is no number).
int TruncatedInteger(float value);
// A slot's value as a selector (truncated towards zero); a value that is no number selects
// nothing any rule knows.
long long Selector(const CSetUpModel& model, int slot);
// The same for any value (a batch value, say).
long long SelectorOf(float value);

} // namespace pondix
