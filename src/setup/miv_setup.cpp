/*
 * Describes every MIV set-up parameter for the generic set-up code: one table for the main slots,
 * one for the batching slots, and a SetUpFamily that ties both to the slot counts, the password
 * slots and the rules by which some numbers take their decimals and unit from another slot. Both
 * tables are built by consteval functions, so they are complete before any code runs. Rows are
 * collected per slot in SlotRows and placed at their slot index by TableBySlot. MivSetUpFamily
 * builds the family once, in a function-local static, and returns that same object to every
 * caller.
 */
#include "setup/miv_setup.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"

namespace pondix {
namespace {

// Unit markers of the MIV tables.
constexpr std::int32_t kDisplayedUnit = 19020;
// The level markers run from 19021 for level 1 to 19028 for level 8, as the hysteresis rows below
// compute them.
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
// The fine and inflight kinds both follow the activity type, and for pulse batching the activity's
// number of decimals, as set up at the end of MivSetUpFamily.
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

// Each add files one row under its slot; TableBySlot then places the rows by slot index, and
// because the function is consteval the whole table is computed during compilation.
consteval std::array<SetUpParamDescr, kMivSlotCount + 1> MakeMainTable() {
    namespace s = miv_slot;
    descr::SlotRows<kMivNormalSlotCount> rows;
    const auto add = [&rows](int slot, const SetUpParamDescr& row) { rows.Add(slot, row); };
    // General.
    add(s::kLanguage, Choice(12054, 14110, 14117));
    add(s::kStartMode, Choice(12058, 14140, 14141));
    add(s::kDisplayInformation, Choice(12184, 15140, 15145));
    add(s::kDisplayContrast, Choice(12055, 14120, 14127));
    add(s::kBacklight, Choice(12134, 14170, 14179));
    add(s::kDateFormat, Choice(12135, 14190, 14192));
    // The four key slots are consecutive, and so are their first ids, so slot kGrossNetKey + i
    // takes 12180 + i.
    for (int i = 0; i < 4; ++i) // gross/net, tare, print and zero keys
        add(s::kGrossNetKey + i, Choice(12180 + i, kOffOn, kOffOn + 1));
    add(s::kOperatorLock, Choice(12140, kOffOn, kOffOn + 1));
    add(s::kOperatorCode, Number(12142, 0));
    add(s::kSetUpLock, Choice(12141, kOffOn, kOffOn + 1));
    add(s::kSetUpCode, Number(12143, 0));
    // Weighing.
    add(s::kMeasurementUnit, Choice(12003, kUnitChoices, kUnitChoices + 22));
    add(s::kResolution, Choice(12001, kResolutions, kResolutions + 14));
    add(s::kCapacity, Number(12000, kKindWeight, kDisplayedUnit));
    add(s::kMainsFrequency, Choice(12004, 14045, 14046));
    add(s::kFilterType, Choice(12150, 14200, 14203));
    add(s::kFilterTime, Number(12151, 0, kMilliseconds));
    add(s::kFilterWindow, Number(12152, kKindWeightPlusOne, kDisplayedUnit));
    add(s::kMotionDetectWindow, Number(12155, kKindWeightPlusOne, kDisplayedUnit));
    add(s::kNoMotionDelay, Number(12156, 1, kSeconds));
    add(s::kMotionCheck, Choice(12157, kOffOn, kOffOn + 1));
    add(s::kMinWeightToPrint, Number(12158, kKindWeight, kDisplayedUnit));
    add(s::kWarmUpTime, Number(12159, 0, kMinutes));
    add(s::kOverloadCheck, Choice(12160, 14210, 14212));
    add(s::kOverloadLimit, Number(12161, kKindWeight, kDisplayedUnit));
    add(s::kZeroTracking, Choice(12164, 14260, 14262));
    add(s::kZeroTrackingRate, Number(12165, kKindWeight, kPerMinute));
    add(s::kExcitation, Choice(12166, 14215, 14217));
    add(s::kTareCorrectionMode, Choice(12168, 14225, 14227));
    // Calibration.
    add(s::kCalibrationType, Choice(12024, 14050, 14053));
    add(s::kConversionFactor, Number(12005, kKindFreeFormat));
    add(s::kTransducerCount, Number(12006, 0));
    add(s::kRatedLoad, Number(12007, kKindFreeFormat));
    for (int i = 0; i < 4; ++i) // rated output of transducers 1-4
        add(s::kRatedOutput1 + i, Number(12008 + i, 5, kMilliVoltPerVolt));
    add(s::kPointCount, Number(12169, 0));
    // Points 1-6 each get a value slot and a signal slot; their ids step by one from 12027 and
    // 12033, so point 3 uses 12029 and 12035.
    for (int i = 0; i < 6; ++i) { // value and signal in point i + 1
        add(s::kPoint1Value + i, Number(12027 + i, kKindWeight, kDisplayedUnit));
        add(s::kPoint1Signal + i, Number(12033 + i, 5, kMilliVoltPerVolt));
    }
    add(s::kShuntForce, Number(12170, kKindFreeFormat));
    add(s::kShuntSignal, Number(12171, 5, kMilliVoltPerVolt));
    add(s::kSetZero, Number(12068, kKindWeightPlusOne, kDisplayedUnit));
    add(s::kZeroOffset, Number(12026, kKindWeightPlusOne, kDisplayedUnit));
    // Communication: COM1 to COM4 (COM2 has one more mode and two more baud rates).
    add(s::kInstrumentAddress, Number(12050, 0));
    constexpr int kModeSlot[] = {s::kCom1Mode, s::kCom2Mode, s::kCom3Mode, s::kCom4Mode};
    constexpr int kDataFormatLabel[] = {12122, 12124, 12125, 12126};
    // Each port's baud-rate and data-format slots lie at fixed offsets from its mode slot, so one
    // loop covers all four ports; com2 widens only the mode and baud-rate ranges.
    for (int port = 0; port < 4; ++port) {
        const int mode = kModeSlot[port];
        const bool com2 = mode == s::kCom2Mode;
        add(mode, Choice(12114 + port, 14060, com2 ? 14067 : 14066));
        add(mode + s::kPortBaudRate, Choice(12118 + port, 14070, com2 ? 14081 : 14079));
        add(mode + s::kPortDataFormat, Choice(kDataFormatLabel[port], 14085, 14093));
    }
    // Only COM3 and COM4 get a position slot, again at an offset from their mode slot.
    add(s::kCom3Mode + s::kPortPosition, Choice(12127, 14094, 14097));
    add(s::kCom4Mode + s::kPortPosition, Choice(12128, 14094, 14097));
    add(s::kExtDisplayMode, Choice(12051, 14150, 14154));
    add(s::kExtDisplayFormat, Choice(12052, 14100, 14105));
    for (int i = 0; i < 4; ++i) // printer positions 1-4
        add(s::kPrinterPosition1 + i, Choice(12129 + i, 14160, 14165));
    add(s::kPrinterLinefeeds, Choice(12133, kNumbersFrom0, kNumbersFrom0 + 10));
    // Levels 1-8 and the setpoints.
    for (int n = 1; n <= reg::miv::kLevelCount; ++n) {
        // Level 1 offers ten sources, 15080-15089, and levels 2-8 eleven, the eleventh being
        // offset level 1.
        add(s::LevelSource(n), Choice(13000 + n, kLevelSources, kLevelSources + (n == 1 ? 9 : 10)));
        add(s::LevelOutputConf(n), Choice(13020 + n, 15100, 15102));
        // The kind and unit marker shift with n, so level 3 gets kind 14 and marker 19023, which
        // the family matches to level 3's own source.
        add(s::LevelHysteresis(n),
            Number(13040 + n, kKindLevel1Hysteresis + n - 1, kLevel1Unit + n - 1));
    }
    // The setpoint sources use level 1's range, without the offset choice.
    add(s::kSetpoint1Source, Choice(12106, kLevelSources, kLevelSources + 9));
    add(s::kSetpoint2Source, Choice(12107, kLevelSources, kLevelSources + 9));
    // Inputs and outputs.
    for (int i = 0; i < 18; ++i) {
        // Eighteen inputs and eighteen outputs, each taking consecutive slots and ids from its
        // first.
        add(s::kFirstInputUse + i, Choice(12070 + i, 15000, 15019));
        add(s::kFirstOutputUse + i, Choice(12088 + i, 15030, 15051));
    }
    // Analogue outputs 1 and 2: source, type, range low and high, low and high adjust, filter
    // constant.
    for (int o = 0; o < 2; ++o) {
        // o picks output 1 or 2: its slot block, range kind and unit marker; the ids of the two
        // outputs sit side by side, hence the + o.
        const int first = o == 0 ? s::kAnalogue1 : s::kAnalogue2;
        const std::int32_t rangeKind = o == 0 ? kKindAnalogue1Range : kKindAnalogue2Range;
        const std::int32_t rangeUnit = o == 0 ? kAnalogue1Unit : kAnalogue2Unit;
        add(first + s::kAnalogueSource, Choice(13061 + o, 15120, 15125));
        add(first + s::kAnalogueType, Choice(13063 + o, 15130, 15136));
        // Low and high share the kind and marker whose decimals and unit the family derives from
        // this output's source slot.
        add(first + s::kAnalogueRangeLow, Number(13065 + o, rangeKind, rangeUnit));
        add(first + s::kAnalogueRangeHigh, Number(13067 + o, rangeKind, rangeUnit));
        add(first + s::kAnalogueLowAdjust, Number(12110 + o, 0));
        add(first + s::kAnalogueHighAdjust, Number(12112 + o, 0));
        add(first + s::kAnalogueFilter, Choice(13069 + o, 14230, 14239));
    }
    // Flow rate.
    add(s::kAutomaticDerivation, Choice(12200, kOffOn, kOffOn + 1));
    add(s::kFlowRateResolution, Choice(12201, kResolutions, kResolutions + 14));
    add(s::kFlowRateUnit, Choice(12202, 14250, 14255));
    add(s::kDerivationTime, Number(12203, 2, kSeconds));
    return descr::TableBySlot<kMivSlotCount + 1>(rows.Rows(), kMivNormalSlotCount,
                                                 kMivFirstSpecialSlot);
}

// The 25 parameters of an activity are described once, by their position in the activity, and then
// copied to every activity.
consteval std::array<SetUpParamDescr, kMivBatchSlotCount + 1> MakeBatchTable() {
    namespace b = miv_batch;
    constexpr descr::SlotDescr kActivityRows[] = {
        {b::kActivityType, Choice(13220, 15200, 15210)},
        {b::kBatchingMode, Choice(13221, 15280, 15281)},
        {b::kOutputNo, Choice(13222, kIoNumbers, kIoNumbers + 17)},
        {b::kCoarseOutputNo, Choice(13223, kIoNumbers, kIoNumbers + 17)},
        {b::kFineOutputNo, Choice(13224, kIoNumbers, kIoNumbers + 17)},
        {b::kFineOnDuringCoarse, Choice(13225, kNoYes, kNoYes + 1)},
        {b::kFineValue, Number(13226, kKindFineValue, kFineValueUnit)},
        {b::kMinusTolerance, Number(13227, 2, kPercent)},
        {b::kPlusTolerance, Number(13228, 2, kPercent)},
        {b::kInflightFactor, Number(13229, 0, kPercent)},
        {b::kInflightValue, Number(13230, kKindInflightValue, kInflightValueUnit)},
        {b::kWaitTime, Number(13231, 1, kSeconds)},
        {b::kPulsingTime, Number(13232, 1, kSeconds)},
        {b::kTimeoutValue, Number(13233, 0, kSeconds)},
        {b::kAcknowledgeType, Choice(13234, 15240, 15245)},
        {b::kAcknowledgeInputNo, Choice(13235, kIoNumbers, kIoNumbers + 17)},
        {b::kLowLevel, Number(13236, kKindWeight, kDisplayedUnit)},
        {b::kHighLevel, Number(13237, kKindWeight, kDisplayedUnit)},
        {b::kOnDuringHalt, Choice(13238, kNoYes, kNoYes + 1)},
        {b::kPrintWeight, Choice(13239, kNoYes, kNoYes + 1)},
        {b::kEnterWeight, Choice(13240, kNoYes, kNoYes + 1)},
        {b::kPulseInputNo, Choice(13241, kIoNumbers, kIoNumbers + 1)},
        {b::kNoOfDecimals, Choice(13242, kNumbersFrom0, kNumbersFrom0 + 3)},
        {b::kUnit, Choice(13243, kUnitChoices, kUnitChoices + 22)},
        {b::kScaleFactor, Number(13244, 3)},
    };
    // Places each row at its position, so kActivity[j] describes position j whatever the order of
    // the list above.
    constexpr auto kActivity =
        descr::PlaceBySlot<kMivActivityLength>(kActivityRows, kMivActivityLength);
    descr::SlotRows<kMivBatchSlotCount> rows;
    // These four rows describe the batch as a whole; all other batch rows come from the
    // activities.
    rows.Add(b::kDisplayNoOfBatches, Choice(13200, kNoYes, kNoYes + 1));
    rows.Add(b::kDisplayBatchSize, Choice(13201, 15260, 15263));
    rows.Add(b::kBatchPrintouts, Choice(13202, 15270, 15274));
    rows.Add(b::kBatchEndMode, Choice(13203, 15250, 15252));
    // Position j of activity k lands at b::Slot(k, j), so every activity shares one set of
    // descriptions, and a change to kActivityRows reaches all of them.
    for (int k = 1; k <= kMivActivityCount; ++k) {
        for (int j = 0; j < kMivActivityLength; ++j)
            rows.Add(b::Slot(k, j), kActivity[static_cast<std::size_t>(j)]);
    }
    return descr::TableBySlot<kMivBatchSlotCount + 1>(rows.Rows(), kMivBatchSlotCount,
                                                      kMivBatchSlotCount);
}

} // namespace

// Both tables are initialised from values computed during compilation.
const std::array<SetUpParamDescr, kMivSlotCount + 1> MivSetUpTable = MakeMainTable();
const std::array<SetUpParamDescr, kMivBatchSlotCount + 1> MivBatchTable = MakeBatchTable();

const SetUpFamily& MivSetUpFamily() {
    using D = DependentDecimals;
    using U = DependentUnit;
    // The lambda runs once, on the first call; C++ initialises a function-local static only once,
    // even when several threads call.
    static const SetUpFamily family = [] {
        // Level source: not in use, net, gross, displayed, flow rate, abs. net, abs. gross,
        // abs. displayed, abs. flow rate, special, and (levels 2-8) offset level 1.
        const std::vector<int> levelDecimals = {
            D::kWeightDecimals,   D::kWeightDecimals, D::kWeightDecimals, D::kWeightDecimals,
            D::kFlowRateDecimals, D::kWeightDecimals, D::kWeightDecimals, D::kWeightDecimals,
            D::kFlowRateDecimals, D::kFreeFormat};
        // Both level vectors are indexed by the level source's choice, in the order listed above,
        // so a level whose source is the flow rate (4) takes the flow-rate decimals and unit, and
        // one not in use (0) has no unit.
        const std::vector<int> levelUnits = {
            U::kNone,      U::kDisplayed, U::kDisplayed, U::kDisplayed, U::kFlowRate,
            U::kDisplayed, U::kDisplayed, U::kDisplayed, U::kFlowRate,  U::kNone};
        // Analogue output source: 4 the flow rate, 5 special.
        const std::vector<int> rangeDecimals = {D::kWeightDecimals,   D::kWeightDecimals,
                                                D::kWeightDecimals,   D::kWeightDecimals,
                                                D::kFlowRateDecimals, D::kFreeFormat};
        // Analogue sources 0 and 5 have no unit, 1 to 3 the displayed unit and 4 the flow-rate
        // unit; the six entries match the six choices 15120-15125.
        const std::vector<int> rangeUnits = {U::kNone,      U::kDisplayed, U::kDisplayed,
                                             U::kDisplayed, U::kFlowRate,  U::kNone};
        // Activity type: pulse batching (10) has its own decimals and unit.
        std::vector<int> batchDecimals(miv_batch::kPulseBatching, D::kWeightDecimals);
        // Types 0-9 take the weight decimals; index kPulseBatching, the eleventh entry, takes the
        // value of another slot, which the fine and inflight rules below name as the activity's
        // number of decimals.
        batchDecimals.push_back(D::kValueOfOther);
        std::vector<int> batchUnits(miv_batch::kPulseBatching, U::kDisplayed);
        // Likewise pulse batching takes its unit from the activity's unit slot, while every other
        // type shows the displayed unit.
        batchUnits.push_back(U::kUnitOfOther);

        // dependentUnits and dependentDecimals start empty and are filled below, once the tables
        // and counts are set.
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
        // Each level gets its own decimals and unit rule, keyed by its hysteresis kind and marker
        // and driven by its source slot.
        for (int n = 1; n <= reg::miv::kLevelCount; ++n) {
            const std::int32_t kind = kKindLevel1Hysteresis + n - 1;
            const std::int32_t unit = kLevel1Unit + n - 1;
            D decimals{kind, miv_slot::LevelSource(n), levelDecimals, D::kWeightDecimals};
            U units{unit, miv_slot::LevelSource(n), levelUnits};
            // Levels 2-8 add index 10, offset level 1, and for it follow level 1's kind and
            // marker. Level 2 with that source thus shows level 1's hysteresis decimals and unit,
            // which in turn follow level 1's own source.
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
        // Free-format numbers have no source slot and an empty table, and take the free-format
        // decimals.
        f.dependentDecimals.push_back({kKindFreeFormat, D::kNoSource, {}, D::kFreeFormat});
        // The source kActivityType and the other slot kNoOfDecimals are positions within an
        // activity, as in the activity rows above, not batch slots. For an activity of type 10,
        // pulse batching, the fine value's decimals come from that activity's number of decimals;
        // for type 3 they are the weight decimals.
        for (const std::int32_t kind : {kKindFineValue, kKindInflightValue})
            f.dependentDecimals.push_back({kind, miv_batch::kActivityType, batchDecimals,
                                           D::kWeightDecimals, miv_batch::kNoOfDecimals});
        f.dependentUnits.push_back(
            {kAnalogue1Unit, miv_slot::kAnalogue1 + miv_slot::kAnalogueSource, rangeUnits});
        f.dependentUnits.push_back(
            {kAnalogue2Unit, miv_slot::kAnalogue2 + miv_slot::kAnalogueSource, rangeUnits});
        // The same for units: type 10 takes the activity's unit choice, and types 0-9 the
        // displayed unit.
        for (const std::int32_t code : {kFineValueUnit, kInflightValueUnit})
            f.dependentUnits.push_back(
                {code, miv_batch::kActivityType, batchUnits, U::kDisplayed, miv_batch::kUnit});
        return f;
    }();
    return family;
}

} // namespace pondix
