#pragma once
// The MIV family's set-up: 159 normal slots, 10 slots without a parameter and 20 special slots
// from 169; a batch group of four batch settings and six activities of 25 parameters; and up to 20
// text parameters, the first six of them the activity names.
#include "instrument/registers.h"
#include "setup/setup_model.h"

#include <array>

namespace pondix {

inline constexpr int kMivSlotCount = 189;
inline constexpr int kMivNormalSlotCount = 159;
inline constexpr int kMivFirstSpecialSlot = 169;
inline constexpr int kMivSpecialTextCount = 20;
inline constexpr int kMivBatchSlotCount = 154;
inline constexpr int kMivStringSlotCount = 20;
inline constexpr int kMivFirstActivitySlot = 4;
inline constexpr int kMivActivityLength = 25;
inline constexpr int kMivActivityCount = 6;

// The MIV value slots the program refers to by name.
namespace miv_slot {
inline constexpr int kLanguage = 0;
inline constexpr int kOperatorCode = 11;
inline constexpr int kSetUpCode = 13;
inline constexpr int kMeasurementUnit = 14;
inline constexpr int kResolution = 15;
inline constexpr int kCapacity = 16;
inline constexpr int kFilterTime = 19;
inline constexpr int kConversionFactor = 33;
inline constexpr int kRatedLoad = 35;
inline constexpr int kShuntForce = 53;
inline constexpr int kZeroOffset = 56;
inline constexpr int kInstrumentAddress = 57;
// Level n (1-8): source, output configuration and hysteresis at these + 3(n-1).
inline constexpr int kLevelSource = 79;
inline constexpr int kLevelOutputConf = 80;
inline constexpr int kLevelHysteresis = 81;
inline constexpr int kLevelStride = 3;
inline constexpr int kSetpoint1Source = 103;
inline constexpr int kSetpoint2Source = 104;
inline constexpr int kFirstInputUse = 105;
inline constexpr int kFirstOutputUse = 123;
// Analogue output 1 from 141, output 2 from 148: source, type, range low, range high, low
// adjust, high adjust, filter constant.
inline constexpr int kAnalogue1 = 141;
inline constexpr int kAnalogue2 = 148;
inline constexpr int kAnalogueSource = 0;
inline constexpr int kAnalogueRangeLow = 2;
inline constexpr int kAnalogueRangeHigh = 3;
inline constexpr int kAutomaticDerivation = 155;
inline constexpr int kFlowRateResolution = 156;
inline constexpr int kFlowRateUnit = 157;
inline constexpr int kDerivationTime = 158;

constexpr int LevelSource(int level) {
    return kLevelSource + kLevelStride * (level - 1);
}
constexpr int LevelHysteresis(int level) {
    return kLevelHysteresis + kLevelStride * (level - 1);
}
} // namespace miv_slot

// The MIV batch slots: the settings, and the position of each parameter inside an activity.
namespace miv_batch {
inline constexpr int kDisplayNoOfBatches = 0;
inline constexpr int kDisplayBatchSize = 1;
inline constexpr int kBatchPrintouts = 2;
inline constexpr int kBatchEndMode = 3;
inline constexpr int kActivityType = 0;
inline constexpr int kFineValue = 6;
inline constexpr int kInflightValue = 10;
inline constexpr int kLowLevel = 16;
inline constexpr int kNoOfDecimals = 22;
inline constexpr int kUnit = 23;
inline constexpr int kScaleFactor = 24;
// The activity type whose values follow their own decimals and unit.
inline constexpr int kPulseBatching = 10;

// The batch slot of position j of activity k (1-6).
constexpr int Slot(int activity, int position) {
    return kMivFirstActivitySlot + kMivActivityLength * (activity - 1) + position;
}
} // namespace miv_batch

// The MIV options of CInstrumentInfo.
inline constexpr int kMivOptionBatching = 1 << 0;
inline constexpr int kMivOptionFlowRate = 1 << 1;

// The descriptor tables: one row per slot and the end row.
extern const std::array<SetUpParamDescr, kMivSlotCount + 1> MivSetUpTable;
extern const std::array<SetUpParamDescr, kMivBatchSlotCount + 1> MivBatchTable;
const SetUpFamily& MivSetUpFamily();

class CMivSetup : public CSetUpModel {
public:
    explicit CMivSetup(CSerialComm& comm) : CSetUpModel(comm, MivSetUpFamily()) {}
};

} // namespace pondix
