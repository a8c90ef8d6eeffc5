/*
 * Fixes the slot numbering of the ZUN set-up and ties it to the shared set-up model. The named
 * slot indices are what the ZUN page tables and rules use to pick rows, ZunSetUpTable holds one
 * descriptor per slot, and ZunSetUpFamily is what CZunSetup hands to CSetUpModel. CZunSetup adds
 * nothing beyond that binding, so reading, holding and writing the values is left to the base
 * model.
 */
#pragma once
// The ZUN family's set-up: 73 normal slots (53 with a parameter) and 10 special slots from 73.
#include "setup/setup_model.h"

#include <array>

namespace pondix {

// 73 normal slots plus 10 special slots: kZunFirstSpecialSlot + kZunSpecialTextCount gives 83.
inline constexpr int kZunSlotCount = 83;
inline constexpr int kZunFirstSpecialSlot = 73;
inline constexpr int kZunSpecialTextCount = 10;
inline constexpr int kZunDescribedSlotCount = 53; // slots 0-52 hold a parameter

// The ZUN slots the program refers to by name.
namespace zun_slot {
inline constexpr int kSupervision1Source = 0;
inline constexpr int kSupervision1Mode = 1;
inline constexpr int kLevel1OutputConf = 2;
inline constexpr int kLevel1Setpoint = 3;
inline constexpr int kLevel1Hysteresis = 4;
inline constexpr int kRelay1Source = 5;
inline constexpr int kSupervision2Source = 6;
inline constexpr int kSupervision2Mode = 7;
inline constexpr int kLevel2OutputConf = 8;
inline constexpr int kLevel2Setpoint = 9;
inline constexpr int kLevel2Hysteresis = 10;
inline constexpr int kRelay2Source = 11;
inline constexpr int kLanguage = 12;
inline constexpr int kStartMode = 13;
inline constexpr int kDisplayContrast = 14;
inline constexpr int kZeroFunction = 15;
inline constexpr int kMoreViews = 16;
inline constexpr int kSecurityLock = 17;
inline constexpr int kPassword = 18;
inline constexpr int kAnalogueType = 19;
inline constexpr int kAnalogueSource = 20;
inline constexpr int kRangeLow = 21;
inline constexpr int kRangeHigh = 22;
inline constexpr int kFixedAnalogue = 23;
inline constexpr int kAnalogueBandwidth = 24;
inline constexpr int kAnalogueLowAdjust = 25;
inline constexpr int kAnalogueHighAdjust = 26;
inline constexpr int kSerialPortMode = 27;
inline constexpr int kBaudRate = 28;
inline constexpr int kDataFormat = 29;
inline constexpr int kInstrumentAddress = 30;
inline constexpr int kExtDisplayMode = 31;
inline constexpr int kExtDisplayFormat = 32;
inline constexpr int kProfibusAddress = 33;
inline constexpr int kMeasurementUnit = 34;
inline constexpr int kResolution = 35;
inline constexpr int kCapacity = 36;
inline constexpr int kMainsFrequency = 37;
inline constexpr int kDigitalBandwidth = 38;
inline constexpr int kCalibrationType = 39;
inline constexpr int kConversionFactor = 40;
inline constexpr int kTransducerCount = 41;
inline constexpr int kRatedLoad = 42;
inline constexpr int kRatedOutput1 = 43; // transducers 1-4: 43-46
// The four rated-output slots take 43-46, so the first calibration point comes at kRatedOutput1 +
// 4.
inline constexpr int kPoint1Value = 47;
inline constexpr int kPoint2Value = 48;
inline constexpr int kPoint1Signal = 49;
inline constexpr int kPoint2Signal = 50;
inline constexpr int kSetZero = 51;
// The last slot with a parameter, kZunDescribedSlotCount - 1. Slots 53-72 have no name here.
inline constexpr int kZeroOffset = 52;
// Must stay equal to kZunFirstSpecialSlot, which the slot count is built from.
inline constexpr int kFirstSpecial = 73;
} // namespace zun_slot

// The descriptor table: one row per slot and the end row.
extern const std::array<SetUpParamDescr, kZunSlotCount + 1> ZunSetUpTable;
// The family that CZunSetup's constructor passes to the base model together with the serial link.
const SetUpFamily& ZunSetUpFamily();

class CZunSetup : public CSetUpModel {
public:
    explicit CZunSetup(CSerialComm& comm) : CSetUpModel(comm, ZunSetUpFamily()) {}
};

} // namespace pondix
