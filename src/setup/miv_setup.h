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
// General.
inline constexpr int kLanguage = 0;
inline constexpr int kStartMode = 1;
inline constexpr int kDisplayInformation = 2;
inline constexpr int kDisplayContrast = 3;
inline constexpr int kBacklight = 4;
inline constexpr int kDateFormat = 5;
inline constexpr int kGrossNetKey = 6; // then the tare, print and zero keys: 6-9
inline constexpr int kOperatorLock = 10;
inline constexpr int kOperatorCode = 11;
inline constexpr int kSetUpLock = 12;
inline constexpr int kSetUpCode = 13;
// Weighing.
inline constexpr int kMeasurementUnit = 14;
inline constexpr int kResolution = 15;
inline constexpr int kCapacity = 16;
inline constexpr int kMainsFrequency = 17;
inline constexpr int kFilterType = 18;
inline constexpr int kFilterTime = 19;
inline constexpr int kFilterWindow = 20;
inline constexpr int kMotionDetectWindow = 21;
inline constexpr int kNoMotionDelay = 22;
inline constexpr int kMotionCheck = 23;
inline constexpr int kMinWeightToPrint = 24;
inline constexpr int kWarmUpTime = 25;
inline constexpr int kOverloadCheck = 26;
inline constexpr int kOverloadLimit = 27;
inline constexpr int kZeroTracking = 28;
inline constexpr int kZeroTrackingRate = 29;
inline constexpr int kExcitation = 30;
inline constexpr int kTareCorrectionMode = 31;
// Calibration.
inline constexpr int kCalibrationType = 32;
inline constexpr int kConversionFactor = 33;
inline constexpr int kTransducerCount = 34;
inline constexpr int kRatedLoad = 35;
inline constexpr int kRatedOutput1 = 36; // transducers 1-4: 36-39
inline constexpr int kPointCount = 40;
inline constexpr int kPoint1Value = 41;  // points 1-6: 41-46
inline constexpr int kPoint1Signal = 47; // points 1-6: 47-52
inline constexpr int kShuntForce = 53;
inline constexpr int kShuntSignal = 54;
inline constexpr int kSetZero = 55;
inline constexpr int kZeroOffset = 56;
// Communication: each port's mode, then its baud rate, data format and (COM3, COM4) position.
inline constexpr int kInstrumentAddress = 57;
inline constexpr int kCom1Mode = 58;
inline constexpr int kCom2Mode = 61;
inline constexpr int kCom3Mode = 64;
inline constexpr int kCom4Mode = 68;
inline constexpr int kPortBaudRate = 1;
inline constexpr int kPortDataFormat = 2;
inline constexpr int kPortPosition = 3;
inline constexpr int kExtDisplayMode = 72;
inline constexpr int kExtDisplayFormat = 73;
inline constexpr int kPrinterPosition1 = 74; // positions 1-4: 74-77
inline constexpr int kPrinterLinefeeds = 78;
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
inline constexpr int kAnalogueType = 1;
inline constexpr int kAnalogueRangeLow = 2;
inline constexpr int kAnalogueRangeHigh = 3;
inline constexpr int kAnalogueLowAdjust = 4;
inline constexpr int kAnalogueHighAdjust = 5;
inline constexpr int kAnalogueFilter = 6;
inline constexpr int kAutomaticDerivation = 155;
inline constexpr int kFlowRateResolution = 156;
inline constexpr int kFlowRateUnit = 157;
inline constexpr int kDerivationTime = 158;

constexpr int LevelSource(int level) {
    return kLevelSource + kLevelStride * (level - 1);
}
constexpr int LevelOutputConf(int level) {
    return kLevelOutputConf + kLevelStride * (level - 1);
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
// The positions inside an activity.
inline constexpr int kActivityType = 0;
inline constexpr int kBatchingMode = 1;
inline constexpr int kOutputNo = 2;
inline constexpr int kCoarseOutputNo = 3;
inline constexpr int kFineOutputNo = 4;
inline constexpr int kFineOnDuringCoarse = 5;
inline constexpr int kFineValue = 6;
inline constexpr int kMinusTolerance = 7;
inline constexpr int kPlusTolerance = 8;
inline constexpr int kInflightFactor = 9;
inline constexpr int kInflightValue = 10;
inline constexpr int kWaitTime = 11;
inline constexpr int kPulsingTime = 12;
inline constexpr int kTimeoutValue = 13;
inline constexpr int kAcknowledgeType = 14;
inline constexpr int kAcknowledgeInputNo = 15;
inline constexpr int kLowLevel = 16;
inline constexpr int kHighLevel = 17;
inline constexpr int kOnDuringHalt = 18;
inline constexpr int kPrintWeight = 19;
inline constexpr int kEnterWeight = 20;
inline constexpr int kPulseInputNo = 21;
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
