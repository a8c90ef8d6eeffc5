#include "setup/miv_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the MIV tables.
constexpr std::int32_t kDisplayedUnit = 19020;
constexpr std::int32_t kLevel1Unit = 19021; // level n: 19020 + n
constexpr std::int32_t kAnalogue1Unit = 19029;
constexpr std::int32_t kAnalogue2Unit = 19030;
constexpr std::int32_t kFineValueUnit = 19035;
constexpr std::int32_t kInflightValueUnit = 19036;
// Unit texts.
constexpr std::int32_t kMilliVoltPerVolt = 19102;
constexpr std::int32_t kMilliseconds = 19105;
constexpr std::int32_t kSeconds = 19106;
constexpr std::int32_t kMinutes = 19107;
constexpr std::int32_t kPerSecond = 19108;
constexpr std::int32_t kPerMinute = 19109;
constexpr std::int32_t kPerHour = 19110;
constexpr std::int32_t kStarPerMinute = 19111;
constexpr std::int32_t kStarPerHour = 19112;
constexpr std::int32_t kPercent = 19113;
// Kinds whose decimals follow another slot.
constexpr std::int32_t kKindLevel1Hysteresis = 12; // level n: 11 + n
constexpr std::int32_t kKindAnalogue1Range = 20;
constexpr std::int32_t kKindAnalogue2Range = 21;
constexpr std::int32_t kKindFreeFormat = 22;
constexpr std::int32_t kKindFineValue = 23;
constexpr std::int32_t kKindInflightValue = 24;

// Choice texts shared by several rows.
constexpr std::int32_t kOffOn = 14145;        // 14145-14146
constexpr std::int32_t kNoYes = 14147;        // 14147-14148
constexpr std::int32_t kLevelSources = 15080; // 15080-15089, levels 2-8 to 15090
constexpr std::int32_t kIoNumbers = 15220;    // 15220-15237
constexpr std::int32_t kUnitChoices = 14020;  // 14020-14042
constexpr std::int32_t kResolutions = 14000;  // 14000-14014
constexpr std::int32_t kNumbersFrom0 = 14120; // "0", "1", ...

using descr::Choice;
using descr::kNoUnit;
using descr::Number;

constexpr std::array<SetUpParamDescr, kMivSlotCount + 1> MakeMainTable() {
    std::array<SetUpParamDescr, kMivSlotCount + 1> t{};
    // General.
    t[0] = Choice(12054, 14110, 14117); // language
    t[1] = Choice(12058, 14140, 14141); // start mode
    t[2] = Choice(12184, 15140, 15145); // display information
    t[3] = Choice(12055, 14120, 14127); // display contrast
    t[4] = Choice(12134, 14170, 14179); // backlight
    t[5] = Choice(12135, 14190, 14192); // date format
    for (int i = 0; i < 4; ++i)         // gross/net, tare, print and zero keys
        t[6 + i] = Choice(12180 + i, kOffOn, kOffOn + 1);
    t[10] = Choice(12140, kOffOn, kOffOn + 1); // operator lock
    t[11] = Number(12142, 0);                  // operator code
    t[12] = Choice(12141, kOffOn, kOffOn + 1); // set-up lock
    t[13] = Number(12143, 0);                  // set-up code
    // Weighing.
    t[14] = Choice(12003, kUnitChoices, kUnitChoices + 22); // measurement unit
    t[15] = Choice(12001, kResolutions, kResolutions + 14); // resolution
    t[16] = Number(12000, kKindWeight, kDisplayedUnit);     // capacity
    t[17] = Choice(12004, 14045, 14046);                    // mains frequency
    t[18] = Choice(12150, 14200, 14203);                    // filter type
    t[19] = Number(12151, 0, kMilliseconds);                // filter time
    t[20] = Number(12152, kKindWeightPlusOne, kDisplayedUnit);
    t[21] = Number(12155, kKindWeightPlusOne, kDisplayedUnit);
    t[22] = Number(12156, 1, kSeconds);                 // no-motion delay
    t[23] = Choice(12157, kOffOn, kOffOn + 1);          // motion check
    t[24] = Number(12158, kKindWeight, kDisplayedUnit); // min. weight to print
    t[25] = Number(12159, 0, kMinutes);                 // warm up time
    t[26] = Choice(12160, 14210, 14212);                // overload check
    t[27] = Number(12161, kKindWeight, kDisplayedUnit); // overload limit
    t[28] = Choice(12164, 14260, 14262);                // zero-tracking
    t[29] = Number(12165, kKindWeight, kPerMinute);     // zero-tracking rate
    t[30] = Choice(12166, 14215, 14217);                // excitation
    t[31] = Choice(12168, 14225, 14227);                // tare correction mode
    // Calibration.
    t[32] = Choice(12024, 14050, 14053);    // calibration type
    t[33] = Number(12005, kKindFreeFormat); // conversion factor
    t[34] = Number(12006, 0);               // number of transducers
    t[35] = Number(12007, kKindFreeFormat); // rated load
    for (int i = 0; i < 4; ++i)             // rated output of transducers 1-4
        t[36 + i] = Number(12008 + i, 5, kMilliVoltPerVolt);
    t[40] = Number(12169, 0); // number of calibration points
    for (int i = 0; i < 6; ++i) {
        t[41 + i] = Number(12027 + i, kKindWeight, kDisplayedUnit); // value in point i + 1
        t[47 + i] = Number(12033 + i, 5, kMilliVoltPerVolt);        // signal in point i + 1
    }
    t[53] = Number(12170, kKindFreeFormat);                    // shunt calibration force
    t[54] = Number(12171, 5, kMilliVoltPerVolt);               // shunt transducer signal
    t[55] = Number(12068, kKindWeightPlusOne, kDisplayedUnit); // set zero
    t[56] = Number(12026, kKindWeightPlusOne, kDisplayedUnit); // zero offset
    // Communication: COM1 to COM4 (COM2 has one more mode and two more baud rates).
    t[57] = Number(12050, 0); // instrument address
    constexpr int kModeSlot[] = {58, 61, 64, 68};
    constexpr int kDataFormatLabel[] = {12122, 12124, 12125, 12126};
    for (int port = 0; port < 4; ++port) {
        const int slot = kModeSlot[port];
        const bool com2 = port == 1;
        t[slot] = Choice(12114 + port, 14060, com2 ? 14067 : 14066);
        t[slot + 1] = Choice(12118 + port, 14070, com2 ? 14081 : 14079);
        t[slot + 2] = Choice(kDataFormatLabel[port], 14085, 14093);
    }
    t[67] = Choice(12127, 14094, 14097); // COM3 position
    t[71] = Choice(12128, 14094, 14097); // COM4 position
    t[72] = Choice(12051, 14150, 14154); // ext. display mode
    t[73] = Choice(12052, 14100, 14105); // ext. display format
    for (int i = 0; i < 4; ++i)          // printer positions 1-4
        t[74 + i] = Choice(12129 + i, 14160, 14165);
    t[78] = Choice(12133, kNumbersFrom0, kNumbersFrom0 + 10); // printer linefeeds
    // Levels 1-8 and the setpoints.
    for (int n = 1; n <= reg::miv::kLevelCount; ++n) {
        t[miv_slot::LevelSource(n)] =
            Choice(13000 + n, kLevelSources, kLevelSources + (n == 1 ? 9 : 10));
        t[miv_slot::LevelSource(n) + 1] = Choice(13020 + n, 15100, 15102);
        t[miv_slot::LevelHysteresis(n)] =
            Number(13040 + n, kKindLevel1Hysteresis + n - 1, kLevel1Unit + n - 1);
    }
    t[miv_slot::kSetpoint1Source] = Choice(12106, kLevelSources, kLevelSources + 9);
    t[miv_slot::kSetpoint2Source] = Choice(12107, kLevelSources, kLevelSources + 9);
    // Inputs and outputs.
    for (int i = 0; i < 18; ++i) {
        t[miv_slot::kFirstInputUse + i] = Choice(12070 + i, 15000, 15019);
        t[miv_slot::kFirstOutputUse + i] = Choice(12088 + i, 15030, 15051);
    }
    // Analogue outputs 1 and 2.
    for (int o = 0; o < 2; ++o) {
        const int first = o == 0 ? miv_slot::kAnalogue1 : miv_slot::kAnalogue2;
        const std::int32_t rangeKind = o == 0 ? kKindAnalogue1Range : kKindAnalogue2Range;
        const std::int32_t rangeUnit = o == 0 ? kAnalogue1Unit : kAnalogue2Unit;
        t[first + 0] = Choice(13061 + o, 15120, 15125); // output source
        t[first + 1] = Choice(13063 + o, 15130, 15136); // output type
        t[first + 2] = Number(13065 + o, rangeKind, rangeUnit);
        t[first + 3] = Number(13067 + o, rangeKind, rangeUnit);
        t[first + 4] = Number(12110 + o, 0);            // low adjust
        t[first + 5] = Number(12112 + o, 0);            // high adjust
        t[first + 6] = Choice(13069 + o, 14230, 14239); // filter constant
    }
    // Flow rate.
    t[miv_slot::kAutomaticDerivation] = Choice(12200, kOffOn, kOffOn + 1);
    t[miv_slot::kFlowRateResolution] = Choice(12201, kResolutions, kResolutions + 14);
    t[miv_slot::kFlowRateUnit] = Choice(12202, 14250, 14255);
    t[miv_slot::kDerivationTime] = Number(12203, 2, kSeconds);
    descr::CloseTable(t, kMivNormalSlotCount, kMivFirstSpecialSlot);
    return t;
}

constexpr std::array<SetUpParamDescr, kMivBatchSlotCount + 1> MakeBatchTable() {
    std::array<SetUpParamDescr, kMivBatchSlotCount + 1> t{};
    t[0] = Choice(13200, kNoYes, kNoYes + 1); // display no of batches
    t[1] = Choice(13201, 15260, 15263);       // display batch size
    t[2] = Choice(13202, 15270, 15274);       // batch printouts
    t[3] = Choice(13203, 15250, 15252);       // batch end mode
    const SetUpParamDescr activity[kMivActivityLength] = {
        Choice(13220, 15200, 15210),                           // 0 activity type
        Choice(13221, 15280, 15281),                           // 1 batching mode
        Choice(13222, kIoNumbers, kIoNumbers + 17),            // 2 output no
        Choice(13223, kIoNumbers, kIoNumbers + 17),            // 3 coarse output no
        Choice(13224, kIoNumbers, kIoNumbers + 17),            // 4 fine output no
        Choice(13225, kNoYes, kNoYes + 1),                     // 5 fine on during coarse
        Number(13226, kKindFineValue, kFineValueUnit),         // 6 fine value
        Number(13227, 2, kPercent),                            // 7 minus tolerance
        Number(13228, 2, kPercent),                            // 8 plus tolerance
        Number(13229, 0, kPercent),                            // 9 inflight factor
        Number(13230, kKindInflightValue, kInflightValueUnit), // 10 inflight value
        Number(13231, 1, kSeconds),                            // 11 wait time
        Number(13232, 1, kSeconds),                            // 12 pulsing time
        Number(13233, 0, kSeconds),                            // 13 timeout value
        Choice(13234, 15240, 15245),                           // 14 acknowledge type
        Choice(13235, kIoNumbers, kIoNumbers + 17),            // 15 acknowledge input no
        Number(13236, kKindWeight, kDisplayedUnit),            // 16 low level
        Number(13237, kKindWeight, kDisplayedUnit),            // 17 high level
        Choice(13238, kNoYes, kNoYes + 1),                     // 18 on during halt
        Choice(13239, kNoYes, kNoYes + 1),                     // 19 print weight
        Choice(13240, kNoYes, kNoYes + 1),                     // 20 enter weight
        Choice(13241, kIoNumbers, kIoNumbers + 1),             // 21 pulse input no
        Choice(13242, kNumbersFrom0, kNumbersFrom0 + 3),       // 22 no of decimals
        Choice(13243, kUnitChoices, kUnitChoices + 22),        // 23 unit
        Number(13244, 3),                                      // 24 scale factor
    };
    for (int k = 1; k <= kMivActivityCount; ++k) {
        for (int j = 0; j < kMivActivityLength; ++j)
            t[miv_batch::Slot(k, j)] = activity[j];
    }
    descr::CloseTable(t, kMivBatchSlotCount, kMivBatchSlotCount);
    return t;
}

} // namespace

const std::array<SetUpParamDescr, kMivSlotCount + 1> MivSetUpTable = MakeMainTable();
const std::array<SetUpParamDescr, kMivBatchSlotCount + 1> MivBatchTable = MakeBatchTable();

const SetUpFamily& MivSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    static const SetUpFamily family = [] {
        // Level source: not in use, net, gross, displayed, flow rate, abs. net, abs. gross,
        // abs. displayed, abs. flow rate, special, and (levels 2-8) offset level 1.
        const std::vector<int> levelDecimals = {
            D::kWeightDecimals,   D::kWeightDecimals, D::kWeightDecimals, D::kWeightDecimals,
            D::kFlowRateDecimals, D::kWeightDecimals, D::kWeightDecimals, D::kWeightDecimals,
            D::kFlowRateDecimals, D::kFreeFormat};
        const std::vector<int> levelUnits = {
            U::kNone,      U::kDisplayed, U::kDisplayed, U::kDisplayed, U::kFlowRate,
            U::kDisplayed, U::kDisplayed, U::kDisplayed, U::kFlowRate,  U::kNone};
        // Analogue output source: 4 the flow rate, 5 special.
        const std::vector<int> rangeDecimals = {D::kWeightDecimals,   D::kWeightDecimals,
                                                D::kWeightDecimals,   D::kWeightDecimals,
                                                D::kFlowRateDecimals, D::kFreeFormat};
        const std::vector<int> rangeUnits = {U::kNone,      U::kDisplayed, U::kDisplayed,
                                             U::kDisplayed, U::kFlowRate,  U::kNone};
        // Activity type: pulse batching (10) has its own decimals and unit.
        std::vector<int> batchDecimals(miv_batch::kPulseBatching, D::kWeightDecimals);
        batchDecimals.push_back(D::kValueOfOther);
        std::vector<int> batchUnits(miv_batch::kPulseBatching, U::kDisplayed);
        batchUnits.push_back(U::kUnitOfOther);

        SetUpFamily f{
            .table = MivSetUpTable,
            .slotCount = kMivSlotCount,
            .firstSpecialSlot = kMivFirstSpecialSlot,
            .specialTextCount = kMivSpecialTextCount,
            .clearedValue = 999.0F,
            .typeIndices = {kTypeMiv3},
            .wrongTypeMessageId = str::kNotAMiv3,
            .setUpVersion = 1,
            .maxNormalCount = kMivNormalSlotCount,
            .maxSpecialCount = kMivSpecialTextCount,
            .resolutionSlot = miv_slot::kResolution,
            .measurementUnitSlot = miv_slot::kMeasurementUnit,
            .unitTextBase = kUnitChoices,
            .unitTextCount = 21,
            .displayedUnitCode = kDisplayedUnit,
            .noUnitCode = kNoUnit,
            .dependentUnits = {},
            .dependentDecimals = {},
            .passwordSlots = {miv_slot::kOperatorCode, miv_slot::kSetUpCode},
            .batchTable = MivBatchTable,
            .batchSlotCount = kMivBatchSlotCount,
            .firstActivitySlot = kMivFirstActivitySlot,
            .activityLength = kMivActivityLength,
            .stringSlotCount = kMivStringSlotCount,
            .stringLabelBase = 13300,
            .maxBatchCount = kMivBatchSlotCount,
            .maxStringCount = kMivStringSlotCount,
            .flowRateResolutionSlot = miv_slot::kFlowRateResolution,
            .flowRateUnitSlot = miv_slot::kFlowRateUnit,
            .flowRateUnits = {{kPerSecond, true},
                              {kPerMinute, false},
                              {kPerHour, true},
                              {kStarPerMinute, false},
                              {kStarPerHour, false}},
            .freeFormatDigits = 6,
        };
        for (int n = 1; n <= reg::miv::kLevelCount; ++n) {
            const std::int32_t kind = kKindLevel1Hysteresis + n - 1;
            const std::int32_t unit = kLevel1Unit + n - 1;
            D decimals{kind, miv_slot::LevelSource(n), levelDecimals, D::kWeightDecimals};
            U units{unit, miv_slot::LevelSource(n), levelUnits};
            if (n > 1) {
                // Offset level 1: as level 1.
                decimals.byValue.push_back(D::kAsFollowKind);
                decimals.followKind = kKindLevel1Hysteresis;
                units.byValue.push_back(U::kAsFollowCode);
                units.followCode = kLevel1Unit;
            }
            f.dependentDecimals.push_back(decimals);
            f.dependentUnits.push_back(units);
        }
        f.dependentDecimals.push_back({kKindAnalogue1Range,
                                       miv_slot::kAnalogue1 + miv_slot::kAnalogueSource,
                                       rangeDecimals, D::kWeightDecimals});
        f.dependentDecimals.push_back({kKindAnalogue2Range,
                                       miv_slot::kAnalogue2 + miv_slot::kAnalogueSource,
                                       rangeDecimals, D::kWeightDecimals});
        f.dependentDecimals.push_back({kKindFreeFormat, D::kNoSource, {}, D::kFreeFormat});
        for (const std::int32_t kind : {kKindFineValue, kKindInflightValue})
            f.dependentDecimals.push_back({kind, miv_batch::kActivityType, batchDecimals,
                                           D::kWeightDecimals, miv_batch::kNoOfDecimals});
        f.dependentUnits.push_back(
            {kAnalogue1Unit, miv_slot::kAnalogue1 + miv_slot::kAnalogueSource, rangeUnits});
        f.dependentUnits.push_back(
            {kAnalogue2Unit, miv_slot::kAnalogue2 + miv_slot::kAnalogueSource, rangeUnits});
        for (const std::int32_t code : {kFineValueUnit, kInflightValueUnit})
            f.dependentUnits.push_back(
                {code, miv_batch::kActivityType, batchUnits, U::kDisplayed, miv_batch::kUnit});
        return f;
    }();
    return family;
}

} // namespace pondix
