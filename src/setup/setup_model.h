#pragma once
// The set-up register model: the program's copy of an instrument's set-up parameters, one float
// per value slot, with the family's descriptor table that turns every slot into the three texts
// the pages, the backup and the value dialogs show (label, value and unit).
//
// One model class serves every family. A family is data: its descriptor tables, its slot layout,
// its compatibility limits and the rules by which some slots take their decimals or unit from
// another slot (SetUpFamily). COrvSetup is the ORV family's model, CMivSetup the MIV family's.
//
// The instrument keeps its set-up in up to four register groups: normal and special parameters
// (value slots, one float each), batch parameters (batch slots, one float each, described by a
// table of their own) and text parameters (string slots, twelve characters in six registers).
#include "comm/serial_comm.h"
#include "instrument/instrument_info.h"
#include "platform/owner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pondix {

// How a slot's value is shown.
enum SetUpKind : std::int32_t {
    kKindFixedDecimalsLast = 7, // kinds 0-7: that many decimals
    kKindWeight = 8,            // the weight decimals
    kKindWeightPlusOne = 9,     // the weight decimals + 1
    kKindChoice = 25,           // the value selects a choice text
    kKindSpecial = 26,          // label, unit and decimals described by the instrument
    kKindUnused = 27,           // no parameter
};

// One row of a family's descriptor table, indexed by slot.
struct SetUpParamDescr {
    std::int32_t labelId;       // string id, 0 for none
    std::int32_t kind;          // SetUpKind, or a family's dependent kind
    std::int32_t firstChoiceId; // kind 25: the text of value 0
    std::int32_t lastChoiceId;  // kind 25: the text of the highest value
    std::int32_t unitCode;      // a unit text id, or one of the family's unit markers
};

// Building a family's descriptor table.
namespace descr {
// The unit marker "no unit" of every family's table.
inline constexpr std::int32_t kNoUnit = 19100;

constexpr SetUpParamDescr Choice(std::int32_t label, std::int32_t first, std::int32_t last) {
    return {label, kKindChoice, first, last, kNoUnit};
}
constexpr SetUpParamDescr Number(std::int32_t label, std::int32_t kind,
                                 std::int32_t unit = kNoUnit) {
    return {label, kind, 0, 0, unit};
}
inline constexpr SetUpParamDescr kUnused{0, kKindUnused, 0, 0, kNoUnit};
inline constexpr SetUpParamDescr kSpecial{0, kKindSpecial, 0, 0, kNoUnit};
inline constexpr SetUpParamDescr kEnd{0, kKindUnused, 0, 0, 0};

// Closes a table whose rows before firstUnused are described: the slots up to firstSpecial hold
// no parameter, the slots from there to the last are special, and the last row ends the table.
template <std::size_t N>
constexpr void CloseTable(std::array<SetUpParamDescr, N>& table, std::size_t firstUnused,
                          std::size_t firstSpecial) {
    for (std::size_t slot = firstUnused; slot < firstSpecial; ++slot)
        table[slot] = kUnused;
    for (std::size_t slot = firstSpecial; slot + 1 < N; ++slot)
        table[slot] = kSpecial;
    table[N - 1] = kEnd;
}

// One described slot: the slot by its name, and its row.
struct SlotDescr {
    int slot = 0;
    SetUpParamDescr row{};
};

// Called only by a wrong table. None of them is constexpr, so a table built at compile time (the
// builders below are consteval) that gives a slot twice, gives one outside the described slots or
// leaves one out does not compile, and the error names the fault.
void SlotGivenTwice();
void SlotOutsideTheDescribedSlots();
void DescribedSlotLeftOut();

// Rows gathered one at a time, in any order (families that describe slots in loops).
template <std::size_t Capacity> class SlotRows {
public:
    constexpr void Add(int slot, const SetUpParamDescr& row) {
        if (count_ == Capacity)
            SlotOutsideTheDescribedSlots();
        rows_[count_++] = {slot, row};
    }
    constexpr std::span<const SlotDescr> Rows() const { return {rows_.data(), count_}; }

private:
    std::array<SlotDescr, Capacity> rows_{};
    std::size_t count_ = 0;
};

// The rows put at their slots: every slot below described exactly once, the rest left empty.
template <std::size_t N>
consteval std::array<SetUpParamDescr, N> PlaceBySlot(std::span<const SlotDescr> rows,
                                                     std::size_t described) {
    std::array<SetUpParamDescr, N> table{};
    std::array<bool, N> given{};
    if (described > N)
        SlotOutsideTheDescribedSlots();
    for (const SlotDescr& row : rows) {
        if (row.slot < 0 || static_cast<std::size_t>(row.slot) >= described)
            SlotOutsideTheDescribedSlots();
        const auto slot = static_cast<std::size_t>(row.slot);
        if (given[slot])
            SlotGivenTwice();
        given[slot] = true;
        table[slot] = row.row;
    }
    for (std::size_t slot = 0; slot < described; ++slot) {
        if (!given[slot])
            DescribedSlotLeftOut();
    }
    return table;
}

// A family's table: the described slots from slot 0 (each row keyed by its slot), then closed as
// CloseTable closes it.
template <std::size_t N>
consteval std::array<SetUpParamDescr, N>
TableBySlot(std::span<const SlotDescr> rows, std::size_t described, std::size_t firstSpecial) {
    std::array<SetUpParamDescr, N> table = PlaceBySlot<N>(rows, described);
    CloseTable(table, described, firstSpecial);
    return table;
}
} // namespace descr

// The instrument's own description of one special parameter.
struct SpecialParamText {
    std::int32_t valid = 0;
    std::string label;
    std::string unit;
    std::int32_t decimals = 0;
};

// A dependent kind: the decimals follow the value of a source slot (truncated). byValue[v] gives
// the decimals for v, or one of the markers; any other v gives otherwise. Source and other slots
// lie in the slot's own group; in the batch group they count from the start of the slot's
// activity.
struct DependentDecimals {
    static constexpr int kWeightDecimals = -1;
    static constexpr int kFlowRateDecimals = -2;
    static constexpr int kFreeFormat = -3;   // FormatSignificant, freeFormatDigits digits
    static constexpr int kValueOfOther = -4; // the value of otherSlot, truncated
    static constexpr int kAsFollowKind = -5; // the rule of followKind
    static constexpr int kNoSource = -1;     // as sourceSlot: always otherwise
    std::int32_t kind;
    int sourceSlot;
    std::vector<int> byValue;
    int otherwise;
    int otherSlot = 0;
    std::int32_t followKind = 0;
};

// A dependent unit marker: the unit follows the value of a source slot (truncated). byValue[v] is
// a unit text id or one of the markers; any other v gives otherwise ("???" unless told).
struct DependentUnit {
    static constexpr int kNone = 0;
    static constexpr int kDisplayed = -1;
    static constexpr int kFlowRate = -2;
    static constexpr int kUnknown = -3;      // "???"
    static constexpr int kUnitOfOther = -4;  // the value of otherSlot as a measurement unit
    static constexpr int kAsFollowCode = -5; // the rule of followCode
    std::int32_t unitCode;
    int sourceSlot;
    std::vector<int> byValue;
    int otherwise = kUnknown;
    int otherSlot = 0;
    std::int32_t followCode = 0;
};

// One value of the flow-rate unit choice: its text, after the displayed unit when that has at
// most two characters and afterShortUnit is set.
struct FlowRateUnit {
    int textId;
    bool afterShortUnit;
};

// What a family's model is made of.
struct SetUpFamily {
    std::span<const SetUpParamDescr> table; // one row per value slot, then the end row
    int slotCount;
    int firstSpecialSlot;
    int specialTextCount;
    float clearedValue;
    // Compatibility: the type indices the model takes, the message for any other type, the
    // set-up version and the largest groups it can hold.
    std::vector<int> typeIndices;
    int wrongTypeMessageId;
    int setUpVersion;
    int maxNormalCount;
    int maxSpecialCount;
    // Weight decimals come from the resolution choice.
    int resolutionSlot;
    // The displayed unit: measurement unit value v gives text unitTextBase + v for 1 to
    // unitTextCount, no unit for 0 and unitTextCount + 1, "???" otherwise.
    int measurementUnitSlot;
    int unitTextBase;
    int unitTextCount;
    // Unit markers: the displayed unit, no unit, and those that follow a source slot.
    int displayedUnitCode;
    int noUnitCode;
    std::vector<DependentUnit> dependentUnits;
    std::vector<DependentDecimals> dependentDecimals;
    // Slots shown with at least four digits (leading zeros).
    std::vector<int> passwordSlots;
    // The batch group: its table (one row per batch slot, then the end row), the settings before
    // the first activity and the length of an activity. A family without one has no rows.
    std::span<const SetUpParamDescr> batchTable = {};
    int batchSlotCount = 0;
    int firstActivitySlot = 0;
    int activityLength = 0;
    // The string group: the number of string slots and the label of string slot 0 (the others
    // follow it).
    int stringSlotCount = 0;
    int stringLabelBase = 0;
    // Compatibility of the batch and string groups; a family without them does not look at them.
    int maxBatchCount = 0;
    int maxStringCount = 0;
    // Flow rate: its resolution choice (decimals as the weight's), its unit choice and the texts
    // of that choice; -1 for a family without a flow rate.
    int flowRateResolutionSlot = -1;
    int flowRateUnitSlot = -1;
    std::vector<FlowRateUnit> flowRateUnits = {};
    // Digits of a value shown in free format.
    int freeFormatDigits = 6;
};

// Which groups a read takes, in the order the read takes them.
struct SetUpGroups {
    bool normal = true;
    bool batch = true;
    bool special = true;
    bool specialTexts = false;
    bool strings = true;
};

// Where a set-up read finds the groups: the family, the instrument's address and its
// identification, as the model knew them when the read began.
struct SetUpReadPlan {
    const SetUpFamily* family = nullptr;
    int address = 0;
    CInstrumentInfo info;
};

// What a set-up read brought back, piece by piece up to the first request that failed: values by
// value slot and by batch slot, special texts by special parameter, texts by string slot.
struct SetUpReading {
    std::vector<std::pair<int, float>> values;
    std::vector<std::pair<int, float>> batchValues;
    std::vector<std::pair<int, SpecialParamText>> specialTexts;
    std::vector<std::pair<int, std::string>> strings;
    ModbusResult failure = kModbusOk;
};

// The exchanges of a set-up read alone (2 retries, standard timeout): the groups asked for, in
// the order normal, batch, special, special texts, strings, each in as few requests as the master
// allows, stopping at the first failure. It touches no model and reports nothing, so a background
// read may run it on the line's thread; the model takes the result on the user's thread
// (CSetUpModel::TakeReading).
SetUpReading FetchSetUpGroups(CSerialComm& comm, const SetUpReadPlan& plan,
                              const SetUpGroups& groups, bool interactive, OwnerHandle owner);

// Which of the model's groups a slot belongs to.
enum class SlotGroup {
    Value,  // normal and special slots
    Batch,  // batch slots
    String, // string slots: a text, no unit, no entry of the page's own
};

// A slot of the set-up: its group and its number in the group. A bare number is a value slot.
struct SlotKey {
    SlotGroup group = SlotGroup::Value;
    int slot = -1;
    constexpr SlotKey() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a value slot is named by its number alone.
    constexpr SlotKey(int valueSlot) : slot(valueSlot) {}
    constexpr SlotKey(SlotGroup inGroup, int number) : group(inGroup), slot(number) {}
    friend constexpr bool operator==(const SlotKey&, const SlotKey&) = default;
};

inline constexpr const char* kUnknownChoice = "??????????";
inline constexpr const char* kUnknownUnit = "???";
inline constexpr const char* kSetUpDashes = "----------";

// The layout of one special parameter's description, 16 registers from its value register
// + 1000: label from byte 0, unit from byte 18, decimals in bytes 24-25.
inline constexpr int kSpecialTextOffset = 1000;
inline constexpr int kSpecialTextRegisters = 16;
SpecialParamText UnpackSpecialText(const std::uint16_t* registers);

// A text parameter: twelve characters in six registers; at most 16 of them in one request.
inline constexpr int kStringRegisters = 6;
inline constexpr int kStringsPerRead = 16;

class CSetUpModel {
public:
    CSetUpModel(CSerialComm& comm, const SetUpFamily& family);
    virtual ~CSetUpModel();
    CSetUpModel(const CSetUpModel&) = delete;
    CSetUpModel& operator=(const CSetUpModel&) = delete;

    // Identifies the instrument and tests that the family can hold its set-up; true when it can,
    // else false after prefix + the reason in an error box.
    bool Init(int address, const std::string& prefix, OwnerHandle owner);
    // The same for an identification read elsewhere (a set-up file's, which stands in for the
    // instrument's), without the line and without a message: 0 when the family can hold the
    // set-up, else the string id of the reason. The model keeps no address.
    int InitFromIdentification(const CInstrumentInfo& info);
    void Clear();
    // Reads every group the family has (the special texts when asked): true on success, false
    // after the failure has been reported.
    bool ReadSetup(bool readTexts, bool interactive, OwnerHandle owner);
    // Reads the groups asked for, in the order normal, batch, special, special texts, strings;
    // the first failing request ends the read after its report, and returns false.
    bool ReadSetup(bool normal, bool batch, bool strings, bool special, bool specialTexts,
                   bool interactive, OwnerHandle owner);
    bool ReadGroups(const SetUpGroups& groups, bool interactive, OwnerHandle owner);
    bool ReadNormal(bool interactive, OwnerHandle owner);
    bool ReadBatch(bool strings, bool interactive, OwnerHandle owner);
    bool ReadSpecial(bool texts, bool interactive, OwnerHandle owner);
    bool ReadStrings(bool interactive, OwnerHandle owner);
    bool ReadAll(bool interactive, OwnerHandle owner);
    // What a read of the set-up starts from (FetchSetUpGroups).
    SetUpReadPlan ReadPlan() const;
    // Keeps what a read brought back and reports its failure as every read of the model does:
    // true when it succeeded.
    bool TakeReading(const SetUpReading& reading, OwnerHandle owner);

    // Every slot by its key. A string slot's value text is its text, its value 0; it has no unit,
    // decimals or choices. With activityNumber, the label of a batch slot of an activity has the
    // activity's number and a colon in front.
    float GetValue(SlotKey key) const;
    void SetValue(SlotKey key, float value);
    std::string GetValueText(SlotKey key) const;
    void SetText(SlotKey key, const std::string& text);
    std::string GetLabel(SlotKey key, bool activityNumber = false) const;
    std::string GetUnit(SlotKey key) const;
    int GetDecimals(SlotKey key) const;
    bool IsChoice(SlotKey key) const;
    int GetChoiceFirst(SlotKey key) const;
    int GetChoiceLast(SlotKey key) const;
    // The register a slot's value is read from and a new value is written to: a special slot
    // lies in the special group, wherever the instrument put it.
    int GetSlotRegister(SlotKey key) const;
    // The slot whose value or text starts at reg, among the slots the instrument has (its counts,
    // as far as the family holds them); none for any other register.
    std::optional<SlotKey> SlotAt(int reg) const;

    std::string GetDisplayedUnit() const;
    // The displayed unit for a value of the measurement unit slot.
    std::string MeasurementUnitText(float value) const;
    int GetWeightDecimals() const;
    std::string GetFlowRateUnit() const;
    int GetFlowRateDecimals() const;

    int GetAddress() const { return address_; }
    int GetFirstNormalReg() const { return info_.firstNormalSetUpReg; }
    int GetNormalCount() const { return info_.numberOfNormalSetUp; }
    int GetFirstSpecialReg() const { return info_.firstSpecialSetUpReg; }
    int GetSpecialCount() const { return info_.numberOfSpecialSetUp; }
    int GetFirstBatchReg() const { return info_.firstBatchSetUpReg; }
    int GetBatchCount() const { return info_.numberOfBatchSetUp; }
    int GetFirstStringReg() const { return info_.firstStringSetUpReg; }
    int GetStringCount() const { return info_.numberOfStringSetUp; }
    int GetOptions() const { return info_.enabledSoftwareOptions; }
    int GetFirstNormalSlot() const { return 0; }
    int GetFirstSpecialSlot() const { return family_.firstSpecialSlot; }
    int GetFirstBatchSlot() const { return 0; }
    int GetFirstStringSlot() const { return 0; }
    int GetSlotCount() const { return family_.slotCount; }
    int GetBatchSlotCount() const { return family_.batchSlotCount; }
    int GetStringSlotCount() const { return family_.stringSlotCount; }
    int GetActivityLength() const { return family_.activityLength; }
    int GetFirstActivitySlot() const { return family_.firstActivitySlot; }
    CInstrumentInfo GetInstrumentInfo() const { return info_; }
    // Takes an identification read elsewhere, unchecked: where the registers of the slots lie.
    void SetInstrumentInfo(const CInstrumentInfo& info) { info_ = info; }
    const SpecialParamText& GetSpecialText(int slot) const;
    void SetSpecialText(int slot, const SpecialParamText& text);
    // A password or code: listings outside the set-up pages show it masked.
    bool IsPasswordSlot(SlotKey key) const;

private:
    // A slot of the value or batch group: its row, its value and where its rules' sources lie.
    struct SlotRef {
        const SetUpParamDescr& row;
        const std::vector<float>& group;
        int slot;
        int base; // the slot that a rule's source slot 0 stands for
    };
    SlotRef ValueSlot(int slot) const;
    SlotRef BatchSlot(int slot) const;
    // The row and value of a value or batch slot; a string slot's stands for no parameter.
    SlotRef RefOf(SlotKey key) const;
    float ValueAt(const SlotRef& ref, int offset) const;
    // The decimals of a slot, or DependentDecimals::kFreeFormat.
    int DecimalsOf(const SlotRef& ref) const;
    int RuleDecimals(const SlotRef& ref, std::int32_t kind, int depth) const;
    std::string UnitOf(const SlotRef& ref) const;
    std::string RuleUnit(const SlotRef& ref, std::int32_t unitCode, int depth) const;
    std::string ValueTextOf(const SlotRef& ref, bool password) const;
    int ResolutionDecimals(int resolutionSlot) const;
    // 0 when the family can hold the set-up the identification describes, else the reason's id.
    int IncompatibilityOf(const CInstrumentInfo& info) const;
    bool ValidSlot(int slot) const;
    bool IsSpecialSlot(int slot) const;

    CSerialComm& comm_;
    const SetUpFamily& family_;
    CInstrumentInfo info_;
    int address_ = 0;
    std::vector<float> slots_;
    std::vector<float> batchSlots_;
    std::vector<SpecialParamText> specials_;
    std::vector<std::string> strings_;
};

} // namespace pondix
