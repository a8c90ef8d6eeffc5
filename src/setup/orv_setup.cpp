#include "setup/orv_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the ORV table.
constexpr std::int32_t kDisplayedUnit = 19000;
constexpr std::int32_t kLevel1Unit = 19001;
constexpr std::int32_t kLevel2Unit = 19002;
constexpr std::int32_t kForcedOutputUnit = 19003;
constexpr std::int32_t kMilliVoltPerVolt = 19102;
constexpr std::int32_t kMilliAmpere = 19103;
constexpr std::int32_t kVolt = 19104;
// Kinds whose decimals follow the level sources.
constexpr std::int32_t kKindLevel1 = 10;
constexpr std::int32_t kKindLevel2 = 11;

using descr::Choice;
using descr::kNoUnit;
using descr::Number;

constexpr std::array<SetUpParamDescr, kOrvSlotCount + 1> MakeTable() {
    const SetUpParamDescr described[] = {
        Choice(12039, 14500, 14503),                       // 0 level 1 source
        Number(12041, kKindLevel1, kLevel1Unit),           // 1 level 1 value
        Number(12043, kKindLevel1, kLevel1Unit),           // 2 level 1 hysteresis
        Choice(12045, 14510, 14514),                       // 3 relay 1 source
        Choice(12040, 14500, 14503),                       // 4 level 2 source
        Number(12042, kKindLevel2, kLevel2Unit),           // 5 level 2 value
        Number(12044, kKindLevel2, kLevel2Unit),           // 6 level 2 hysteresis
        Choice(12046, 14520, 14524),                       // 7 relay 2 source
        Choice(12054, 14450, 14454),                       // 8 language
        Choice(12058, 14140, 14141),                       // 9 start mode
        Choice(12055, 14120, 14127),                       // 10 display contrast
        Choice(12069, 14145, 14146),                       // 11 zero function
        Choice(12067, 14145, 14146),                       // 12 more views
        Choice(12056, 14145, 14146),                       // 13 security lock
        Number(12057, 0, kNoUnit),                         // 14 password
        Choice(12059, 14550, 14558),                       // 15 analogue output type
        Number(12060, kKindWeight, kDisplayedUnit),        // 16 analogue range low
        Number(12061, kKindWeight, kDisplayedUnit),        // 17 analogue range high
        Number(12062, 3, kForcedOutputUnit),               // 18 fixed analogue output
        Choice(12063, 14560, 14570),                       // 19 analogue bandwidth
        Number(12064, 0, kNoUnit),                         // 20 analogue low adjust
        Number(12065, 0, kNoUnit),                         // 21 analogue high adjust
        Choice(12049, 14460, 14464),                       // 22 serialport mode
        Choice(12047, 14070, 14079),                       // 23 baudrate
        Choice(12048, 14085, 14093),                       // 24 data format
        Number(12050, 0, kNoUnit),                         // 25 instrument address
        Choice(12052, 14100, 14105),                       // 26 ext. display format
        Choice(12003, 14470, 14490),                       // 27 measurement unit
        Choice(12001, 14000, 14014),                       // 28 resolution
        Number(12000, kKindWeight, kDisplayedUnit),        // 29 capacity
        Choice(12004, 14045, 14046),                       // 30 mains frequency
        Choice(12002, 14560, 14570),                       // 31 digital bandwidth
        Choice(12024, 14050, 14052),                       // 32 calibration type
        Number(12005, 5, kNoUnit),                         // 33 conversion factor
        Number(12006, 0, kNoUnit),                         // 34 number of transducers
        Number(12007, 1, kNoUnit),                         // 35 rated load
        Number(12008, 5, kMilliVoltPerVolt),               // 36 rated output transd. 1
        Number(12009, 5, kMilliVoltPerVolt),               // 37 rated output transd. 2
        Number(12010, 5, kMilliVoltPerVolt),               // 38 rated output transd. 3
        Number(12011, 5, kMilliVoltPerVolt),               // 39 rated output transd. 4
        Number(12027, kKindWeight, kDisplayedUnit),        // 40 value in calib. point 1
        Number(12028, kKindWeight, kDisplayedUnit),        // 41 value in calib. point 2
        Number(12033, 5, kMilliVoltPerVolt),               // 42 transd. signal point 1
        Number(12034, 5, kMilliVoltPerVolt),               // 43 transd. signal point 2
        Number(12068, kKindWeight, kDisplayedUnit),        // 44 set zero
        Number(12026, kKindWeightPlusOne, kDisplayedUnit), // 45 zero offset
    };
    return descr::TableInSlotOrder<kOrvSlotCount + 1>(described, kOrvFirstSpecialSlot);
}

} // namespace

const std::array<SetUpParamDescr, kOrvSlotCount + 1> OrvSetUpTable = MakeTable();

const SetUpFamily& OrvSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    static const SetUpFamily family{
        .table = OrvSetUpTable,
        .slotCount = kOrvSlotCount,
        .firstSpecialSlot = kOrvFirstSpecialSlot,
        .specialTextCount = kOrvSpecialTextCount,
        .clearedValue = 9999999.0F,
        .typeIndices = {kTypeOrv3, kTypeOrv5P},
        .wrongTypeMessageId = str::kNotAnOrv3,
        .setUpVersion = 1,
        .maxNormalCount = 46,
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
