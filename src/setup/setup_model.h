#pragma once
// The set-up register model: the program's copy of an instrument's set-up parameters, one float
// per value slot, with the family's descriptor table that turns every slot into the three texts
// the pages, the backup and the value dialogs show (label, value and unit).
//
// One model class serves every family. A family is data: its descriptor table, its slot layout,
// its compatibility limits and the rules by which some slots take their decimals or unit from
// another slot (SetUpFamily). COrvSetup is the ORV family's model.
#include "comm/serial_comm.h"
#include "instrument/instrument_info.h"
#include "platform/owner.h"

#include <cstdint>
#include <span>
#include <string>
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

// The instrument's own description of one special parameter.
struct SpecialParamText {
    std::int32_t valid = 0;
    std::string label;
    std::string unit;
    std::int32_t decimals = 0;
};

// A dependent kind: the decimals follow the value of a source slot (truncated). byValue[v] gives
// the decimals for v; kWeightDecimals stands for the weight decimals; any other v gives otherwise.
struct DependentDecimals {
    static constexpr int kWeightDecimals = -1;
    std::int32_t kind;
    int sourceSlot;
    std::vector<int> byValue;
    int otherwise;
};

// A dependent unit marker: the unit follows the value of a source slot (truncated). byValue[v] is
// a unit text id, kNone for no unit or kDisplayed for the displayed unit; any other v gives "???".
struct DependentUnit {
    static constexpr int kNone = 0;
    static constexpr int kDisplayed = -1;
    std::int32_t unitCode;
    int sourceSlot;
    std::vector<int> byValue;
};

// What a family's model is made of.
struct SetUpFamily {
    std::span<const SetUpParamDescr> table; // one row per slot, then the end row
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
};

inline constexpr const char* kUnknownChoice = "??????????";
inline constexpr const char* kUnknownUnit = "???";
inline constexpr const char* kSetUpDashes = "----------";

// The layout of one special parameter's description, 16 registers from its value register
// + 1000: label from byte 0, unit from byte 18, decimals in bytes 24-25.
inline constexpr int kSpecialTextOffset = 1000;
inline constexpr int kSpecialTextRegisters = 16;
SpecialParamText UnpackSpecialText(const std::uint16_t* registers);

class CSetUpModel {
public:
    CSetUpModel(CSerialComm& comm, const SetUpFamily& family);
    virtual ~CSetUpModel();
    CSetUpModel(const CSetUpModel&) = delete;
    CSetUpModel& operator=(const CSetUpModel&) = delete;

    // Identifies the instrument and tests that the family can hold its set-up; 1 when it can,
    // else 0 after prefix + the reason in an error box.
    int Init(int address, const std::string& prefix, OwnerHandle owner);
    void Clear();
    // Reads the normal and special groups (and the special texts when asked): 1 on success, 0
    // after the failure has been reported.
    int ReadSetup(bool readTexts, bool interactive, OwnerHandle owner);

    float GetValue(int slot) const;
    void SetValue(int slot, float value);
    std::string GetValueText(int slot) const;
    std::string GetLabel(int slot) const;
    std::string GetUnit(int slot) const;
    int GetDecimals(int slot) const;
    int IsChoice(int slot) const;
    int GetChoiceFirst(int slot) const;
    int GetChoiceLast(int slot) const;
    std::string GetDisplayedUnit() const;
    int GetWeightDecimals() const;
    int GetAddress() const { return address_; }
    int GetFirstNormalReg() const { return info_.firstNormalSetUpReg; }
    int GetNormalCount() const { return info_.numberOfNormalSetUp; }
    int GetFirstSpecialReg() const { return info_.firstSpecialSetUpReg; }
    int GetSpecialCount() const { return info_.numberOfSpecialSetUp; }
    int GetFirstNormalSlot() const { return 0; }
    int GetFirstSpecialSlot() const { return family_.firstSpecialSlot; }
    int GetSlotCount() const { return family_.slotCount; }
    CInstrumentInfo GetInstrumentInfo() const { return info_; }
    // The register a slot's value is read from and a new value is written to: a special slot
    // lies in the special group, wherever the instrument put it.
    int GetSlotRegister(int slot) const;
    const SpecialParamText& GetSpecialText(int slot) const;
    void SetSpecialText(int slot, const SpecialParamText& text);

private:
    const SetUpParamDescr& Row(int slot) const;
    bool ValidSlot(int slot) const;
    bool IsSpecialSlot(int slot) const;
    bool ReadGroup(int firstReg, int count, int firstSlot, const Exchange& how);

    CSerialComm& comm_;
    const SetUpFamily& family_;
    CInstrumentInfo info_;
    int address_ = 0;
    std::vector<float> slots_;
    std::vector<SpecialParamText> specials_;
};

} // namespace pondix
