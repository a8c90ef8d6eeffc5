/*
 * Builds the ORV family's descriptor table at compile time, one row per slot, and the SetUpFamily
 * record that every COrvSetup model reads its layout and rules from. MakeTable lists each
 * described slot with a decimals kind and a unit code. descr::TableBySlot then spreads those rows
 * into an array indexed by slot. OrvSetUpFamily adds the counts, the accepted type indices and the
 * dependent rules. Through those rules a level's unit and decimals follow its source selector, and
 * the forced output's unit follows the analogue output type.
 */
#include "setup/orv_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the ORV table.
constexpr std::int32_t kDisplayedUnit = 19000;
// The level and forced-output markers are not string ids themselves. The dependentUnits rules in
// OrvSetUpFamily resolve them from a selector slot.
constexpr std::int32_t kLevel1Unit = 19001;
constexpr std::int32_t kLevel2Unit = 19002;
constexpr std::int32_t kForcedOutputUnit = 19003;
// These are the unit codes a dependent-unit rule can resolve to. RuleUnit passes them to
// LoadString as string ids.
constexpr std::int32_t kMilliVoltPerVolt = 19102;
constexpr std::int32_t kMilliAmpere = 19103;
constexpr std::int32_t kVolt = 19104;
// Kinds whose decimals follow the level sources.
constexpr std::int32_t kKindLevel1 = 10;
// The dependentDecimals entries of OrvSetUpFamily are keyed by these two kinds.
constexpr std::int32_t kKindLevel2 = 11;

namespace s = orv_slot;
using descr::Choice;
using descr::kNoUnit;
using descr::Number;

// Declared consteval, so the table exists before the program runs. Number rows carry a decimals
// kind (a fixed count, kKindWeight, kKindWeightPlusOne or a level kind) and a unit code.
consteval std::array<SetUpParamDescr, kOrvSlotCount + 1> MakeTable() {
    // Only the 46 described slots, 0 to 45, have rows here. The four transducer outputs are
    // written as kRatedOutput1 plus 0 to 3.
    constexpr descr::SlotDescr kRows[] = {
        {s::kLevel1Source, Choice(12039, 14500, 14503)},
        {s::kLevel1Value, Number(12041, kKindLevel1, kLevel1Unit)},
        {s::kLevel1Hysteresis, Number(12043, kKindLevel1, kLevel1Unit)},
        {s::kRelay1Source, Choice(12045, 14510, 14514)},
        {s::kLevel2Source, Choice(12040, 14500, 14503)},
        {s::kLevel2Value, Number(12042, kKindLevel2, kLevel2Unit)},
        {s::kLevel2Hysteresis, Number(12044, kKindLevel2, kLevel2Unit)},
        {s::kRelay2Source, Choice(12046, 14520, 14524)},
        {s::kLanguage, Choice(12054, 14450, 14454)},
        {s::kStartMode, Choice(12058, 14140, 14141)},
        {s::kDisplayContrast, Choice(12055, 14120, 14127)},
        {s::kZeroFunction, Choice(12069, 14145, 14146)},
        {s::kMoreViews, Choice(12067, 14145, 14146)},
        {s::kSecurityLock, Choice(12056, 14145, 14146)},
        {s::kPassword, Number(12057, 0, kNoUnit)},
        {s::kAnalogueType, Choice(12059, 14550, 14558)},
        {s::kRangeLow, Number(12060, kKindWeight, kDisplayedUnit)},
        {s::kRangeHigh, Number(12061, kKindWeight, kDisplayedUnit)},
        {s::kFixedAnalogue, Number(12062, 3, kForcedOutputUnit)},
        {s::kAnalogueBandwidth, Choice(12063, 14560, 14570)},
        {s::kAnalogueLowAdjust, Number(12064, 0, kNoUnit)},
        {s::kAnalogueHighAdjust, Number(12065, 0, kNoUnit)},
        {s::kSerialPortMode, Choice(12049, 14460, 14464)},
        {s::kBaudRate, Choice(12047, 14070, 14079)},
        {s::kDataFormat, Choice(12048, 14085, 14093)},
        {s::kInstrumentAddress, Number(12050, 0, kNoUnit)},
        {s::kExtDisplayFormat, Choice(12052, 14100, 14105)},
        {s::kMeasurementUnit, Choice(12003, 14470, 14490)},
        {s::kResolution, Choice(12001, 14000, 14014)},
        {s::kCapacity, Number(12000, kKindWeight, kDisplayedUnit)},
        {s::kMainsFrequency, Choice(12004, 14045, 14046)},
        {s::kDigitalBandwidth, Choice(12002, 14560, 14570)},
        {s::kCalibrationType, Choice(12024, 14050, 14052)},
        {s::kConversionFactor, Number(12005, 5, kNoUnit)},
        {s::kTransducerCount, Number(12006, 0, kNoUnit)},
        {s::kRatedLoad, Number(12007, 1, kNoUnit)},
        {s::kRatedOutput1, Number(12008, 5, kMilliVoltPerVolt)},
        {s::kRatedOutput1 + 1, Number(12009, 5, kMilliVoltPerVolt)},
        {s::kRatedOutput1 + 2, Number(12010, 5, kMilliVoltPerVolt)},
        {s::kRatedOutput1 + 3, Number(12011, 5, kMilliVoltPerVolt)},
        {s::kPoint1Value, Number(12027, kKindWeight, kDisplayedUnit)},
        {s::kPoint2Value, Number(12028, kKindWeight, kDisplayedUnit)},
        {s::kPoint1Signal, Number(12033, 5, kMilliVoltPerVolt)},
        {s::kPoint2Signal, Number(12034, 5, kMilliVoltPerVolt)},
        {s::kSetZero, Number(12068, kKindWeight, kDisplayedUnit)},
        {s::kZeroOffset, Number(12026, kKindWeightPlusOne, kDisplayedUnit)},
    };
    // TableBySlot receives the described count and the first special slot along with the rows. The
    // special slots 66 to 75 have no row in kRows.
    return descr::TableBySlot<kOrvSlotCount + 1>(kRows, kOrvDescribedSlotCount,
                                                 kOrvFirstSpecialSlot);
}

} // namespace

// Handed to the family record as its table, which RowOf indexes by slot.
const std::array<SetUpParamDescr, kOrvSlotCount + 1> OrvSetUpTable = MakeTable();

// A function-local static, so the record is built on the first call and every COrvSetup shares it.
// With the rules below, level 1 source 1 prints its value with 4 decimals and the
// kMilliVoltPerVolt unit, and source 2 uses the weight decimals and the displayed unit.
const SetUpFamily& OrvSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    // Clear fills every slot with 9999999. Init refuses an instrument whose type index is not
    // kTypeOrv3 or kTypeOrv5P, whose set-up version is not 1, or that reports more than 46 normal
    // or 10 special parameters. Measurement unit selector 3 loads string 14473, and selectors 0
    // and 20 give no unit.
    static const SetUpFamily family{
        .table = OrvSetUpTable,
        .slotCount = kOrvSlotCount,
        .firstSpecialSlot = kOrvFirstSpecialSlot,
        .specialTextCount = kOrvSpecialTextCount,
        .clearedValue = 9999999.0F,
        .typeIndices = {kTypeOrv3, kTypeOrv5P},
        .wrongTypeMessageId = str::kNotAnOrv3,
        .setUpVersion = 1,
        .maxNormalCount = kOrvDescribedSlotCount,
        .maxSpecialCount = 10,
        .resolutionSlot = orv_slot::kResolution,
        .measurementUnitSlot = orv_slot::kMeasurementUnit,
        .unitTextBase = 14470,
        .unitTextCount = 19,
        .displayedUnitCode = kDisplayedUnit,
        .noUnitCode = kNoUnit,
        .dependentUnits =
            {
                // Level source: not in use, input signal, weight, special.
                {kLevel1Unit,
                 orv_slot::kLevel1Source,
                 {U::kNone, kMilliVoltPerVolt, U::kDisplayed, U::kNone}},
                {kLevel2Unit,
                 orv_slot::kLevel2Source,
                 {U::kNone, kMilliVoltPerVolt, U::kDisplayed, U::kNone}},
                // Analogue output type: only the two fixed outputs have a unit.
                {kForcedOutputUnit,
                 orv_slot::kAnalogueType,
                 {U::kNone, U::kNone, U::kNone, U::kNone, U::kNone, U::kNone, kMilliAmpere, kVolt}},
            },
        .dependentDecimals =
            {
                {kKindLevel1, orv_slot::kLevel1Source, {0, 4, D::kWeightDecimals}, 0},
                {kKindLevel2, orv_slot::kLevel2Source, {0, 4, D::kWeightDecimals}, 0},
            },
        .passwordSlots = {orv_slot::kPassword},
    };
    return family;
}

} // namespace pondix
