/*
 * Fixes the ORV family's slot numbering and declares its descriptor table, its shared family
 * record and COrvSetup, the model bound to that family.
 */
#pragma once
// The ORV family's set-up: 66 normal slots (46 with a parameter) and 10 special slots from 66.
#include "setup/setup_model.h"

#include <array>

namespace pondix {

// Clear sizes the model's value vector from this count. The table has one row more.
inline constexpr int kOrvSlotCount = 76;
// IsSpecialSlot maps slots 66 to 75 to specials_ indices 0 to 9. GetSlotRegister places them two
// registers apart from the first special register, so slot 68 sits four registers past it.
inline constexpr int kOrvFirstSpecialSlot = 66;
// This is also the family's maxNormalCount, so an instrument reporting more normal parameters is
// refused as not compatible.
inline constexpr int kOrvDescribedSlotCount = 46; // slots 0-45 hold a parameter
// Sizes specials_ and caps how many special values and texts FetchSetUpGroups reads.
inline constexpr int kOrvSpecialTextCount = 10;

// The ORV slots the program refers to by name.
namespace orv_slot {
inline constexpr int kLevel1Source = 0;
inline constexpr int kLevel1Value = 1;
inline constexpr int kLevel1Hysteresis = 2;
inline constexpr int kRelay1Source = 3;
inline constexpr int kLevel2Source = 4;
inline constexpr int kLevel2Value = 5;
inline constexpr int kLevel2Hysteresis = 6;
inline constexpr int kRelay2Source = 7;
inline constexpr int kLanguage = 8;
inline constexpr int kStartMode = 9;
inline constexpr int kDisplayContrast = 10;
inline constexpr int kZeroFunction = 11;
inline constexpr int kMoreViews = 12;
inline constexpr int kSecurityLock = 13;
inline constexpr int kPassword = 14;
inline constexpr int kAnalogueType = 15;
inline constexpr int kRangeLow = 16;
inline constexpr int kRangeHigh = 17;
inline constexpr int kFixedAnalogue = 18;
inline constexpr int kAnalogueBandwidth = 19;
inline constexpr int kAnalogueLowAdjust = 20;
inline constexpr int kAnalogueHighAdjust = 21;
inline constexpr int kSerialPortMode = 22;
inline constexpr int kBaudRate = 23;
inline constexpr int kDataFormat = 24;
inline constexpr int kInstrumentAddress = 25;
inline constexpr int kExtDisplayFormat = 26;
inline constexpr int kMeasurementUnit = 27;
inline constexpr int kResolution = 28;
inline constexpr int kCapacity = 29;
inline constexpr int kMainsFrequency = 30;
inline constexpr int kDigitalBandwidth = 31;
inline constexpr int kCalibrationType = 32;
inline constexpr int kConversionFactor = 33;
inline constexpr int kTransducerCount = 34;
inline constexpr int kRatedLoad = 35;
inline constexpr int kRatedOutput1 = 36; // transducers 1-4: 36-39
inline constexpr int kPoint1Value = 40;
inline constexpr int kPoint2Value = 41;
inline constexpr int kPoint1Signal = 42;
inline constexpr int kPoint2Signal = 43;
inline constexpr int kSetZero = 44;
inline constexpr int kZeroOffset = 45;
// Equal to kOrvFirstSpecialSlot. The special menu page builds its rows from this slot.
inline constexpr int kFirstSpecial = 66;
} // namespace orv_slot

// The descriptor table: one row per slot and the end row.
extern const std::array<SetUpParamDescr, kOrvSlotCount + 1> OrvSetUpTable;
// Returns the same static record on every call.
const SetUpFamily& OrvSetUpFamily();

// Adds nothing to CSetUpModel but the ORV family.
class COrvSetup : public CSetUpModel {
public:
    // The base constructor clears every slot to the family's cleared value before anything is
    // read.
    explicit COrvSetup(CSerialComm& comm) : CSetUpModel(comm, OrvSetUpFamily()) {}
};

} // namespace pondix
