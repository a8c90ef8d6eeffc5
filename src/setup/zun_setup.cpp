/*
 * Describes the ZUN family's set-up. A compile-time table gives each slot a descriptor, built by
 * Choice from three numbers or by Number from a number, a decimals kind and a unit marker.
 * ZunSetUpFamily wraps that table with the family's counts, type, message and unit texts, and with
 * rules that make some rows' units and decimals depend on another slot's choice. The table is
 * built during static initialisation, and the family object is built on the first call and
 * returned by reference from then on.
 */
#include "setup/zun_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the ZUN table.
constexpr std::int32_t kDisplayedUnit = 19050;
// These three markers are replaced per row through dependentUnits below, each resolved by the
// selector of the slot named there.
constexpr std::int32_t kLevel1Unit = 19051;
constexpr std::int32_t kLevel2Unit = 19052;
constexpr std::int32_t kForcedOutputUnit = 19053;
constexpr std::int32_t kMilliVoltPerVolt = 19102;
constexpr std::int32_t kMilliAmpere = 19103;
constexpr std::int32_t kVolt = 19104;
// Kinds whose decimals follow the supervision sources.
constexpr std::int32_t kKindLevel1 = 10;
// Keys into dependentDecimals: the level 1 and level 2 setpoint and hysteresis rows use them in
// place of a fixed decimals count.
constexpr std::int32_t kKindLevel2 = 11;

namespace s = zun_slot;
using descr::Choice;
using descr::kNoUnit;
using descr::Number;

// Being consteval, any error in building the table stops compilation. The array has one entry more
// than the slot count, and TableBySlot places each descriptor by its slot. The rated outputs sit
// on four consecutive slots, kRatedOutput1 to kRatedOutput1 + 3, as CalibrationLayoutAfter also
// expects.
consteval std::array<SetUpParamDescr, kZunSlotCount + 1> MakeTable() {
    constexpr descr::SlotDescr kRows[] = {
        {s::kSupervision1Source, Choice(13100, 16051, 16058)},
        {s::kSupervision1Mode, Choice(13101, 16130, 16132)},
        {s::kLevel1OutputConf, Choice(13102, 16140, 16142)},
        {s::kLevel1Setpoint, Number(13103, kKindLevel1, kLevel1Unit)},
        {s::kLevel1Hysteresis, Number(12043, kKindLevel1, kLevel1Unit)},
        {s::kRelay1Source, Choice(12045, 16060, 16063)},
        {s::kSupervision2Source, Choice(13110, 16051, 16058)},
        {s::kSupervision2Mode, Choice(13111, 16130, 16132)},
        {s::kLevel2OutputConf, Choice(13112, 16140, 16142)},
        {s::kLevel2Setpoint, Number(13113, kKindLevel2, kLevel2Unit)},
        {s::kLevel2Hysteresis, Number(12044, kKindLevel2, kLevel2Unit)},
        {s::kRelay2Source, Choice(12046, 16070, 16073)},
        {s::kLanguage, Choice(12054, 16000, 16004)},
        {s::kStartMode, Choice(12058, 14140, 14141)},
        {s::kDisplayContrast, Choice(12055, 14120, 14127)},
        {s::kZeroFunction, Choice(12069, 14145, 14146)},
        {s::kMoreViews, Choice(12067, 14145, 14146)},
        {s::kSecurityLock, Choice(12056, 14145, 14146)},
        {s::kPassword, Number(12057, 0, kNoUnit)},
        {s::kAnalogueType, Choice(12059, 16080, 16088)},
        {s::kAnalogueSource, Choice(12066, 16090, 16093)},
        {s::kRangeLow, Number(12060, kKindWeight, kDisplayedUnit)},
        {s::kRangeHigh, Number(12061, kKindWeight, kDisplayedUnit)},
        {s::kFixedAnalogue, Number(12062, 3, kForcedOutputUnit)},
        {s::kAnalogueBandwidth, Choice(12063, 16100, 16110)},
        {s::kAnalogueLowAdjust, Number(12064, 0, kNoUnit)},
        {s::kAnalogueHighAdjust, Number(12065, 0, kNoUnit)},
        {s::kSerialPortMode, Choice(12049, 16010, 16014)},
        {s::kBaudRate, Choice(12047, 14070, 14079)},
        {s::kDataFormat, Choice(12048, 14085, 14093)},
        {s::kInstrumentAddress, Number(12050, 0, kNoUnit)},
        {s::kExtDisplayMode, Choice(12051, 16120, 16123)},
        {s::kExtDisplayFormat, Choice(12052, 14100, 14105)},
        {s::kProfibusAddress, Number(13120, 0, kNoUnit)},
        {s::kMeasurementUnit, Choice(12003, 16020, 16041)},
        {s::kResolution, Choice(12001, 14000, 14014)},
        {s::kCapacity, Number(12000, kKindWeight, kDisplayedUnit)},
        {s::kMainsFrequency, Choice(12004, 14045, 14046)},
        {s::kDigitalBandwidth, Choice(12002, 16100, 16110)},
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
    return descr::TableBySlot<kZunSlotCount + 1>(kRows, kZunDescribedSlotCount,
                                                 kZunFirstSpecialSlot);
}

} // namespace

// Evaluated at compile time through the consteval builder and kept in a namespace-scope constant
// that the family object refers to.
const std::array<SetUpParamDescr, kZunSlotCount + 1> ZunSetUpTable = MakeTable();

const SetUpFamily& ZunSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    // Shorthand: W stands for the weight decimals and kShown for the displayed unit in the lists
    // below.
    constexpr int W = D::kWeightDecimals;
    constexpr int kShown = U::kDisplayed;
    // Supervision source: input signal, the six weights, special.
    const std::vector<int> supervisionUnits = {
        kMilliVoltPerVolt, kShown, kShown, kShown, kShown, kShown, kShown, U::kNone};
    // Indexed by the supervision source choice like the units: choice 0, the input signal, gives
    // mV/V with 4 decimals; choices 1 to 6 give the displayed unit with weight decimals; choice 7,
    // special, gives no unit and 0 decimals.
    const std::vector<int> supervisionDecimals = {4, W, W, W, W, W, W, 0};
    // Both level entries share one list pair, so the two supervision sources resolve alike. The
    // analogue type list has nine entries, where only choices 6 and 7 give mA and V. Being a
    // function-local static, it is built once on the first call.
    static const SetUpFamily family{
        .table = ZunSetUpTable,
        .slotCount = kZunSlotCount,
        .firstSpecialSlot = kZunFirstSpecialSlot,
        .specialTextCount = kZunSpecialTextCount,
        .clearedValue = 9999999.0F,
        .typeIndices = {kTypeZun3},
        .wrongTypeMessageId = str::kNotAZun3,
        .setUpVersion = 1,
        .maxNormalCount = kZunDescribedSlotCount,
        .maxSpecialCount = 10,
        .resolutionSlot = zun_slot::kResolution,
        .measurementUnitSlot = zun_slot::kMeasurementUnit,
        .unitTextBase = 16020,
        .unitTextCount = 20,
        .displayedUnitCode = kDisplayedUnit,
        .noUnitCode = kNoUnit,
        .dependentUnits =
            {
                {kLevel1Unit, zun_slot::kSupervision1Source, supervisionUnits},
                {kLevel2Unit, zun_slot::kSupervision2Source, supervisionUnits},
                // Analogue output type: only the two fixed outputs have a unit ("Special" none).
                {kForcedOutputUnit,
                 zun_slot::kAnalogueType,
                 {U::kNone, U::kNone, U::kNone, U::kNone, U::kNone, U::kNone, kMilliAmpere, kVolt,
                  U::kNone}},
            },
        .dependentDecimals =
            {
                {kKindLevel1, zun_slot::kSupervision1Source, supervisionDecimals, 0},
                {kKindLevel2, zun_slot::kSupervision2Source, supervisionDecimals, 0},
            },
        .passwordSlots = {zun_slot::kPassword},
    };
    return family;
}

} // namespace pondix
