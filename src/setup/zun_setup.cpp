#include "setup/zun_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the ZUN table.
constexpr std::int32_t kDisplayedUnit = 19050;
constexpr std::int32_t kLevel1Unit = 19051;
constexpr std::int32_t kLevel2Unit = 19052;
constexpr std::int32_t kForcedOutputUnit = 19053;
constexpr std::int32_t kMilliVoltPerVolt = 19102;
constexpr std::int32_t kMilliAmpere = 19103;
constexpr std::int32_t kVolt = 19104;
// Kinds whose decimals follow the supervision sources.
constexpr std::int32_t kKindLevel1 = 10;
constexpr std::int32_t kKindLevel2 = 11;

using descr::Choice;
using descr::kNoUnit;
using descr::Number;

constexpr std::array<SetUpParamDescr, kZunSlotCount + 1> MakeTable() {
    const SetUpParamDescr described[] = {
        Choice(13100, 16051, 16058),                       // 0 supervision 1, source
        Choice(13101, 16130, 16132),                       // 1 supervision 1, mode
        Choice(13102, 16140, 16142),                       // 2 level 1, output configuration
        Number(13103, kKindLevel1, kLevel1Unit),           // 3 level/setpoint 1
        Number(12043, kKindLevel1, kLevel1Unit),           // 4 level 1 hysteresis
        Choice(12045, 16060, 16063),                       // 5 relay 1 source
        Choice(13110, 16051, 16058),                       // 6 supervision 2, source
        Choice(13111, 16130, 16132),                       // 7 supervision 2, mode
        Choice(13112, 16140, 16142),                       // 8 level 2, output configuration
        Number(13113, kKindLevel2, kLevel2Unit),           // 9 level/setpoint 2
        Number(12044, kKindLevel2, kLevel2Unit),           // 10 level 2 hysteresis
        Choice(12046, 16070, 16073),                       // 11 relay 2 source
        Choice(12054, 16000, 16004),                       // 12 language
        Choice(12058, 14140, 14141),                       // 13 start mode
        Choice(12055, 14120, 14127),                       // 14 display contrast
        Choice(12069, 14145, 14146),                       // 15 zero function
        Choice(12067, 14145, 14146),                       // 16 more views
        Choice(12056, 14145, 14146),                       // 17 security lock
        Number(12057, 0, kNoUnit),                         // 18 password
        Choice(12059, 16080, 16088),                       // 19 analogue output type
        Choice(12066, 16090, 16093),                       // 20 analogue source
        Number(12060, kKindWeight, kDisplayedUnit),        // 21 analogue range low
        Number(12061, kKindWeight, kDisplayedUnit),        // 22 analogue range high
        Number(12062, 3, kForcedOutputUnit),               // 23 fixed analogue output
        Choice(12063, 16100, 16110),                       // 24 analogue bandwidth
        Number(12064, 0, kNoUnit),                         // 25 analogue low adjust
        Number(12065, 0, kNoUnit),                         // 26 analogue high adjust
        Choice(12049, 16010, 16014),                       // 27 serialport mode
        Choice(12047, 14070, 14079),                       // 28 baudrate
        Choice(12048, 14085, 14093),                       // 29 data format
        Number(12050, 0, kNoUnit),                         // 30 instrument address
        Choice(12051, 16120, 16123),                       // 31 ext. display mode
        Choice(12052, 14100, 14105),                       // 32 ext. display format
        Number(13120, 0, kNoUnit),                         // 33 profibus address
        Choice(12003, 16020, 16041),                       // 34 measurement unit
        Choice(12001, 14000, 14014),                       // 35 resolution
        Number(12000, kKindWeight, kDisplayedUnit),        // 36 capacity
        Choice(12004, 14045, 14046),                       // 37 mains frequency
        Choice(12002, 16100, 16110),                       // 38 digital bandwidth
        Choice(12024, 14050, 14052),                       // 39 calibration type
        Number(12005, 5, kNoUnit),                         // 40 conversion factor
        Number(12006, 0, kNoUnit),                         // 41 number of transducers
        Number(12007, 1, kNoUnit),                         // 42 rated load
        Number(12008, 5, kMilliVoltPerVolt),               // 43 rated output transd. 1
        Number(12009, 5, kMilliVoltPerVolt),               // 44 rated output transd. 2
        Number(12010, 5, kMilliVoltPerVolt),               // 45 rated output transd. 3
        Number(12011, 5, kMilliVoltPerVolt),               // 46 rated output transd. 4
        Number(12027, kKindWeight, kDisplayedUnit),        // 47 value in calib. point 1
        Number(12028, kKindWeight, kDisplayedUnit),        // 48 value in calib. point 2
        Number(12033, 5, kMilliVoltPerVolt),               // 49 transd. signal point 1
        Number(12034, 5, kMilliVoltPerVolt),               // 50 transd. signal point 2
        Number(12068, kKindWeight, kDisplayedUnit),        // 51 set zero
        Number(12026, kKindWeightPlusOne, kDisplayedUnit), // 52 zero offset
    };
    return descr::TableInSlotOrder<kZunSlotCount + 1>(described, kZunFirstSpecialSlot);
}

} // namespace

const std::array<SetUpParamDescr, kZunSlotCount + 1> ZunSetUpTable = MakeTable();

const SetUpFamily& ZunSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    constexpr int W = D::kWeightDecimals;
    constexpr int kShown = U::kDisplayed;
    // Supervision source: input signal, the six weights, special.
    const std::vector<int> supervisionUnits = {
        kMilliVoltPerVolt, kShown, kShown, kShown, kShown, kShown, kShown, U::kNone};
    const std::vector<int> supervisionDecimals = {4, W, W, W, W, W, W, 0};
    static const SetUpFamily family{
        .table = ZunSetUpTable,
        .slotCount = kZunSlotCount,
        .firstSpecialSlot = kZunFirstSpecialSlot,
        .specialTextCount = kZunSpecialTextCount,
        .clearedValue = 9999999.0F,
        .typeIndices = {kTypeZun3},
        .wrongTypeMessageId = str::kNotAZun3,
        .setUpVersion = 1,
        .maxNormalCount = 53,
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
