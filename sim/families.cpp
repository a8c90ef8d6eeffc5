/*
 * Defines the simulated instrument types and builds bus instruments from them. A table of type
 * profiles drives StandardInstrument, which lays out its register areas, writes identification and
 * the delivered set-up, and serves program information from its boot loader. It also runs remote
 * set-up and restore, keeping a copy of the set-up so that an exit without saving can give it
 * back. WeighingInstrument adds a simulated load with swing and noise, the operator keys,
 * calibration points, the shunt resistor and the live weight registers, which are recomputed on
 * every read. MakeInstrument picks the class from the profile, and the demo functions put a fixed
 * set of instruments on a bus; the public setters and getters take mutex_.
 */
#include "sim/families.h"

#include "instrument/code_page_codec.h"
#include "instrument/register_formats.h"
#include "sim/miv_instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <utility>

namespace pondix::sim {

namespace {

// Announced in the identification groups and the program facts only for types with a normal
// set-up; types without one announce 0 for both versions.
constexpr float kSetupVersion = 1.0F;
constexpr float kSetupDataVersion = 3.0F;
// SignalNow gives this signal when the gross weight equals capacity: 412.3 on a capacity of 1000
// gives 2.0 × 0.4123 = 0.8246 mV/V.
constexpr double kRatedOutputMvPerV = 2.0;
// SetZero accepts a gross weight within this fraction of capacity: ±20 for a capacity of 1000, ±10
// for 500.
constexpr double kZeroLimitOfCapacity = 0.02;
// OnAdvance draws a new noise sample once at least this much simulated time has gone by.
constexpr int kNoisePeriodMs = 100;
// The extra signal of the connected calibration resistor.
constexpr double kShuntSignalMvPerV = 1.0;
// A decimals register no scaled value can have: the value is not valid.
constexpr std::uint16_t kInvalidDecimals = 0xFF;
// Statuses of a signal the instrument cannot measure: underload, and the transducer and internal
// signal errors. Weights and signal are then not valid.
bool SignalLost(std::uint16_t code) {
    // Underload and the status codes 10 to 15 and 20 to 24 count as lost; any other status, 0
    // included, leaves the scaled values valid.
    return code == status::kUnderload || (code >= 10 && code <= 15) || (code >= 20 && code <= 24);
}

// clang-format off
const std::vector<TypeProfile> kProfiles = {
    // key, name, type code, program text, number, version, weighing, keys, level entry,
    // normal set-up, special set-up offset, options, capacity, decimals, weight
    {"orv3",    "ORV 3",  2001, "ORV3-107", 107, 1.07F, true,  false, true,  46, 132, 0, 1000.0, 1, 412.3},
    {"orv5p",   "ORV 5P", 5003, "ORV5P-21", 521, 2.10F, true,  false, true,  46, 132, 0, 5000.0, 0, 1250.0},
    {"miv3",    "MIV 3",  2003, "MIV3-212", 212, 2.12F, true,  true,  false, 159, 338, 1, 300.0, 2, 85.4},
    {"zun3",    "ZUN 3",  2004, "ZUN3-104", 104, 1.04F, true,  true,  true,  53, 146, 0, 500.0, 2, 123.45},
    {"pel3",    "PEL 3",  2002, "PEL3-101", 101, 1.01F, true,  false, false, 40, 120, 0, 2000.0, 0, 640.0},
    {"holm3",   "HOLM 3", 2006, "HOLM3-10", 110, 1.10F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"rix3",    "RIX 3",  2007, "RIX3-100", 100, 1.00F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"fena3",   "FENA 3", 2008, "FENA3-10", 102, 1.02F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"juv3",    "JUV 3",  2009, "JUV3-100", 100, 1.00F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"qel3",    "QEL 3",  2010, "QEL3-103", 103, 1.03F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"uxa3",    "UXA 3",  2011, "UXA3-101", 101, 1.01F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    // A type code no program knows.
    {"unknown", "XYZ 9",  2005, "XYZ9-001", 1, 0.01F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
};

// The ORV set-up as delivered: the value of every normal parameter, and for the choices the number
// of texts they choose from (the instrument refuses other numbers with 106).
struct SetupDefault {
    // The float written into the parameter's register pair.
    float value;
    int choices; // 0: a number
};
// 46 entries, the normalSetupCount of both ORV profiles; WriteDeliveredSetup stops at the smaller
// of the table size and the profile count.
const SetupDefault kOrvSetup[46] = {
    {2, 4}, {500, 0}, {1, 0}, {2, 5},          // level 1 source, value, hysteresis; relay 1
    {2, 4}, {800, 0}, {1, 0}, {2, 5},          // level 2 source, value, hysteresis; relay 2
    {1, 5}, {0, 2}, {4, 8}, {0, 2}, {0, 2},    // language, start mode, contrast, zero, views
    {0, 2}, {0, 0},                            // security lock, password
    {3, 9}, {0, 0}, {1000, 0}, {0, 0}, {4, 11}, // analogue type, range low/high, fixed, bandwidth
    {0, 0}, {0, 0},                            // analogue low and high adjust
    {1, 5}, {5, 10}, {6, 9}, {1, 0}, {0, 6},   // port mode, baud rate, data format, address, ext.
    {2, 21}, {6, 15}, {1000, 0}, {0, 2}, {4, 11}, // unit, resolution, capacity, mains, bandwidth
    {0, 3}, {1, 0}, {1, 0}, {1000, 0},         // calibration type, factor, transducers, rated load
    {2, 0}, {2, 0}, {2, 0}, {2, 0},            // rated output of transducers 1-4
    {0, 0}, {1000, 0}, {0, 0}, {2, 0},         // calibration points: values and signals
    {0, 0}, {0, 0},                            // set zero, zero offset
};
// clang-format on
constexpr std::uint16_t kOrv3TypeCode = 2001;
// These codes pick the family behaviour in several places: the delivered set-up, calibration slots
// and level mirroring.
constexpr std::uint16_t kOrv5PTypeCode = 5003;
constexpr std::uint16_t kZun3TypeCode = 2004;
// Number parameters the ORV checks: slot, lowest and highest value.
struct SetupRange {
    // Index of the parameter; its register is kFirstNormalSetup + 2 × slot, so slot 25 is at
    // kFirstNormalSetup + 50.
    int slot;
    // Handed with max to AddFloatRange on that register pair.
    float min;
    float max;
};
// Only these number slots get a range; the other numbers take any float.
const SetupRange kOrvRanges[] = {
    {14, 0.0F, 9999.0F},   // password
    {25, 1.0F, 247.0F},    // instrument address
    {29, 1.0F, 999999.0F}, // capacity
    {34, 1.0F, 4.0F},      // number of transducers
};
// The ORV 3's special parameters as delivered.
const std::vector<SpecialParameter> kOrv3Specials = {
    {"Flow", "t/h", 1, 12.5F, 0.0F, 1000.0F},
    {"Filter time", "ms", 0, 200.0F, 10.0F, 5000.0F},
    {"Belt speed", "m/s", 2, 1.25F, 0.0F, 10.0F},
};
// Slots 1 and 5 hold the level 1 and level 2 values (500 and 800 in kOrvSetup); OnWritten and
// OnSetupChanged keep them equal to the kLevel1 and kLevel2 entries.
constexpr int kOrvLevel1ValueSlot = 1;
constexpr int kOrvLevel2ValueSlot = 5;
// clang-format off
// The ZUN set-up as delivered.
const SetupDefault kZunSetup[53] = {
    {3, 8}, {0, 3}, {0, 3}, {250, 0}, {1, 0}, {2, 4}, // supervision 1: displayed weight, level mode
    {3, 8}, {1, 3}, {0, 3}, {400, 0}, {1, 0}, {2, 4}, // supervision 2: displayed weight, setpoint
    {1, 5}, {0, 2}, {4, 8}, {0, 2}, {0, 2}, {0, 2}, {0, 0}, // language ... security lock, password
    {3, 9}, {0, 4}, {0, 0}, {500, 0}, {0, 0}, {4, 11}, {0, 0}, {0, 0}, // analogue output
    {1, 5}, {5, 10}, {6, 9}, {4, 0}, {0, 4}, {0, 6},   // serial port
    {3, 0},                                            // profibus address
    {2, 22}, {3, 15}, {500, 0}, {0, 2}, {4, 11},       // unit, resolution, capacity, mains, bandw.
    {0, 3}, {1, 0}, {1, 0}, {500, 0},                  // calibration type, factor, transd., load
    {2, 0}, {2, 0}, {2, 0}, {2, 0},                    // rated outputs
    {0, 0}, {500, 0}, {0, 0}, {2, 0}, {0, 0}, {0, 0},  // points, set zero, zero offset
};
// clang-format on
const SetupRange kZunRanges[] = {
    {18, 0.0F, 9999.0F},   // password
    {30, 1.0F, 247.0F},    // instrument address
    {33, 0.0F, 126.0F},    // profibus address
    {36, 1.0F, 999999.0F}, // capacity
    {41, 1.0F, 4.0F},      // number of transducers
};
// Put at the ZUN 3 profile's special offset by the constructor, after the delivered normal set-up.
const std::vector<SpecialParameter> kZun3Specials = {
    {"Filter", "ms", 0, 100.0F, 0.0F, 5000.0F},
    {"Tare limit", "kg", 2, 50.0F, 0.0F, 500.0F},
};

// How a family's delivered set-up is laid out.
struct DeliveredSetup {
    // One default per slot, from slot 0.
    std::span<const SetupDefault> values;
    std::span<const SetupRange> ranges;
    // Slot that gets the instrument's bus address in place of the table's value.
    int addressSlot;
    // Slot that gets the profile capacity.
    int capacitySlot;
    // Also set to capacity, so the analogue range ends at full scale.
    int rangeHighSlot;
    // Slot that gets the choice index derived from the profile's decimals.
    int resolutionSlot;
};
// ORV: address slot 25, capacity 29, range high 17, resolution 28, as in the rows of kOrvSetup.
constexpr DeliveredSetup kOrvDelivered = {kOrvSetup, kOrvRanges, 25, 29, 17, 28};
// ZUN: address slot 30, capacity 36, range high 22, resolution 35, as in the rows of kZunSetup.
constexpr DeliveredSetup kZunDelivered = {kZunSetup, kZunRanges, 30, 36, 22, 35};

// The type codes whose firmware takes the default set-up key at 41950 (ORV 3, HOLM 3, UXA 3 and
// ORV 5P); the others take it at the boot loader's initiation register.
constexpr std::uint16_t kOwnDefaultSetUpRegister[] = {2001, 2006, 2011, 5003};

// Boot loader facts: the type code, both set-up versions 0, and the text "BOOT-" followed by the
// type code, e.g. "BOOT-2001" for the ORV 3.
ProgramFacts BootLoaderFacts(const TypeProfile& profile) {
    return {profile.typeCode, 0,         0, "BOOT-" + std::to_string(profile.typeCode),
            "V1.00",          "03.02.21"};
}

// High byte first; the casts through unsigned char keep bytes above 0x7F from sign-extending into
// the other byte. 'A', 'B' gives 0x4142.
std::uint16_t Pair(char high, char low) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(high) << 8 |
                                      static_cast<unsigned char>(low));
}

// Register i of a program information block: bytes 2i and 2i + 1, high byte first.
std::uint16_t BlockRegister(const Bytes& block, int i) {
    // Register 3 reads bytes 6 and 7; the caller asks for registers 0 to kProgramBlockCount - 1
    // only.
    const auto at = static_cast<std::size_t>(2 * i);
    return static_cast<std::uint16_t>(block[at] << 8 | block[at + 1]);
}

} // namespace

// Facts of the application program; the set-up and set-up data versions are given only when the
// type has normal set-up parameters, else 0.
ProgramFacts ApplicationFacts(const TypeProfile& profile) {
    const bool setup = profile.normalSetupCount > 0;
    char version[12];
    // programVersion 2.12 gives "V2.12"; the 12-byte buffer takes the text with room to spare.
    std::snprintf(version, sizeof version, "V%.2f", static_cast<double>(profile.programVersion));
    return {profile.typeCode,
            static_cast<std::uint16_t>(setup ? kSetupVersion : 0.0F),
            static_cast<std::uint16_t>(setup ? kSetupDataVersion : 0.0F),
            profile.programText,
            version,
            "12.05.23"};
}

// The table is static, so the profile references handed out stay valid for the whole run.
const std::vector<TypeProfile>& TypeProfiles() {
    return kProfiles;
}

// Linear search by key; "io" is taken as the HOLM 3 key. Unknown keys give nullptr.
const TypeProfile* FindProfile(std::string_view key) {
    if (key == "io")
        key = "holm3";
    for (const auto& profile : kProfiles) {
        if (key == profile.key)
            return &profile;
    }
    return nullptr;
}

// ---- StandardInstrument

StandardInstrument::StandardInstrument(const TypeProfile& profile, int address)
    : profile_(profile), address_(address),
      serial_(static_cast<std::uint32_t>(1'200'000 + profile.typeCode % 1000 * 100 + address)),
      bootLoader_(ApplicationFacts(profile), BootLoaderFacts(profile)) {
    // serial_ above is 1,200,000 + (type code mod 1000) × 100 + address: the ORV 3 at address 1
    // gets 1,200,101. Live values, identification, set-up groups and program information are
    // defined with false, the areas written from the bus with true.
    DefineArea(reg::kLiveBlock, reg::kLiveBlockCount, false);
    DefineArea(reg::kIdentification, 10, false);
    DefineArea(reg::kSetupGroups, 30, false);
    // Memory size, boot loader block and application block.
    DefineArea(reg::kMemorySize, reg::kProgramBlock + reg::kProgramBlockCount - reg::kMemorySize,
               false);
    DefineArea(reg::kScratch, reg::kScratchCount, true);
    // Each boot loader key takes 4 registers.
    for (const int keyArea : {reg::kBootInitiation, reg::kBootErase, reg::kBootRestart})
        DefineArea(keyArea, 4, true);
    DefineArea(reg::kBootProgram, reg::kBootProgramCount, true);
    // Only the types in kOwnDefaultSetUpRegister get the separate default set-up key area.
    if (HasDefaultSetUpRegister())
        DefineArea(reg::kDefaultSetUpKey, 4, true);
    DefineCommand(command::kStart);
    // The next four fields start from the profile but can be changed by AnnounceSetup and
    // SetSpecialGroup; WriteIdentification reads these fields, not the profile.
    options_ = profile.options;
    announcedVersion_ = profile.normalSetupCount > 0 ? kSetupVersion : 0.0F;
    announcedNormalCount_ = profile.normalSetupCount;
    specialOffset_ = profile.specialSetupOffset;
    // Types without normal set-up take only the start coil and the boot loader keys; the set-up
    // coils would be refused as undefined.
    if (profile.normalSetupCount > 0) {
        DefineArea(reg::kFirstNormalSetup, 2 * profile.normalSetupCount, true);
        for (const int coil :
             {command::kEnterRemoteSetup, command::kEnterRemoteRestore, command::kSaveAndExitSetup,
              command::kExitSetupWithoutSave, command::kCheckSetup})
            DefineCommand(coil);
    }
    // Two floats: the level 1 and level 2 entries.
    if (profile.levelEntry)
        DefineArea(reg::kLevel1, 4, true);
    // Identification is written before the specials are set; SetSpecialGroup writes it again with
    // the special count.
    WriteIdentification();
    WriteDeliveredSetup(address);
    // Only the ORV 3 and ZUN 3 get special parameters; SetSpecialGroup takes mutex_ itself.
    if (profile.typeCode == kOrv3TypeCode)
        SetSpecialGroup(profile.specialSetupOffset, kOrv3Specials);
    else if (profile.typeCode == kZun3TypeCode)
        SetSpecialGroup(profile.specialSetupOffset, kZun3Specials);
    Put(reg::kTypeCode, profile.typeCode);
    // The serial split across two registers: 1,200,101 is 0x0012 high and 0x4FE5 low.
    Put(reg::kSerialHigh, static_cast<std::uint16_t>(serial_ >> 16));
    Put(reg::kSerialLow, static_cast<std::uint16_t>(serial_ & 0xFFFF));
}

// Rewrites identification from the current group fields; called at construction and by every
// setter that changes a group, each under mutex_.
void StandardInstrument::WriteIdentification() {
    const bool setup = profile_.normalSetupCount > 0;
    // Without normal set-up, the first normal and first special registers are announced as 0.
    const float firstNormal = setup ? static_cast<float>(FirstNormalSetup()) : 0.0F;
    const float firstSpecial = setup ? static_cast<float>(FirstSpecialSetup()) : 0.0F;
    PutFloat(reg::kIdentification, profile_.typeCode);
    PutFloat(reg::kIdentification + 2, profile_.programNumber);
    PutFloat(reg::kIdentification + 4, profile_.programVersion);
    // Serials near 1.2 million lie below 2^24, so the float holds them exactly.
    PutFloat(reg::kIdentification + 8, static_cast<float>(serial_));
    // Group order: options, batch first and count, string first and count, normal first and count,
    // special first and count, three zeros, set-up version, set-up data version, a zero.
    const float groups[15] = {options_,
                              static_cast<float>(firstBatch_),
                              static_cast<float>(batchCount_),
                              static_cast<float>(firstString_),
                              static_cast<float>(stringCount_),
                              firstNormal,
                              static_cast<float>(announcedNormalCount_),
                              firstSpecial,
                              static_cast<float>(specials_.size()),
                              0.0F,
                              0.0F,
                              0.0F,
                              announcedVersion_,
                              setup ? kSetupDataVersion : 0.0F,
                              0.0F};
    // Each group value is a float taking two registers.
    for (int i = 0; i < 15; ++i)
        PutFloat(reg::kSetupGroups + 2 * i, groups[i]);
}

// Also called by ResetSetUp when a default set-up key is taken, so the delivered set-up replaces
// whatever was written.
void StandardInstrument::WriteDeliveredSetup(int address) {
    // Every normal parameter starts as a float; the ORV family has its delivered set-up.
    for (int slot = 0; slot < profile_.normalSetupCount; ++slot)
        PutFloat(reg::kFirstNormalSetup + 2 * slot, 0.0F);
    // Only ORV and ZUN types have a delivered table; every other type keeps all its normal
    // parameters at 0.
    const bool orv = profile_.typeCode == kOrv3TypeCode || profile_.typeCode == kOrv5PTypeCode;
    const DeliveredSetup* delivered = orv                                  ? &kOrvDelivered
                                      : profile_.typeCode == kZun3TypeCode ? &kZunDelivered
                                                                           : nullptr;
    if (delivered == nullptr)
        return;
    const auto regOf = [](int slot) { return reg::kFirstNormalSetup + 2 * slot; };
    // Bounded by both counts: a profile with more slots than the table keeps 0 in the extra ones.
    for (int slot = 0;
         slot < profile_.normalSetupCount && slot < static_cast<int>(delivered->values.size());
         ++slot) {
        const SetupDefault& value = delivered->values[static_cast<std::size_t>(slot)];
        PutFloat(regOf(slot), value.value);
        // Choice parameters refuse indices outside their count (106 per the table's comment);
        // plain numbers are limited only by the ranges below.
        if (value.choices > 0)
            AddChoice(regOf(slot), value.choices);
    }
    for (const SetupRange& range : delivered->ranges)
        AddFloatRange(regOf(range.slot), range.min, range.max);
    const auto capacity = static_cast<float>(profile_.capacity);
    // An ORV at address 7 gets 7.0 in slot 25, not the table's 1.
    PutFloat(regOf(delivered->addressSlot), static_cast<float>(address));
    PutFloat(regOf(delivered->capacitySlot), capacity);
    PutFloat(regOf(delivered->rangeHighSlot), capacity);
    // Resolution choices run 0.001, 0.002, 0.005, 0.01, ...: 1 digit of the decimals.
    PutFloat(regOf(delivered->resolutionSlot),
             static_cast<float>(3 * (3 - std::min(profile_.decimals, 3))));
}

std::uint32_t StandardInstrument::SerialNumber() const {
    return serial_;
}

// State and status are kept apart from their registers; OnRead copies both in on every read.
void StandardInstrument::SetState(std::uint16_t value) {
    std::lock_guard lock(mutex_);
    state_ = value;
}

std::uint16_t StandardInstrument::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void StandardInstrument::SetStatus(std::uint16_t value) {
    std::lock_guard lock(mutex_);
    status_ = value;
}

std::uint16_t StandardInstrument::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// Only the start coil and the set-up coils have an action here; any other defined coil forced on
// is taken and does nothing.
std::uint16_t StandardInstrument::OnCommand(int coil, bool on) {
    if (!on)
        return 0; // a command coil acts when forced on; off is taken and changes nothing
    if (coil == command::kEnterRemoteSetup || coil == command::kEnterRemoteRestore ||
        coil == command::kSaveAndExitSetup || coil == command::kExitSetupWithoutSave ||
        coil == command::kCheckSetup)
        return SetupCommand(coil);
    if (coil == command::kStart) {
        // Start is taken only from waiting for start, e.g. the demo ORV set to wait.
        if (state_ != state::kWaitForStart)
            return command_error::kWrongState;
        state_ = state::kNormal;
    }
    return 0;
}

// Every read first refreshes state, status, live values and program information, so the reply
// always shows the present values whatever register it starts at.
void StandardInstrument::OnRead(int reg, int count) {
    Put(reg::kState, state_);
    Put(reg::kStatus, status_);
    RefreshLive();
    PutProgramInformation(reg, count);
    // The special texts are keyed by the register a read starts at: block k at + 2k.
    const int textBase = FirstSpecialSetup() + kSpecialTextOffset;
    // A read below textBase yields a k that the reg < textBase test rejects before it is used.
    const int k = (reg - textBase) / 2;
    // Only a read that starts exactly on a text block and is no longer than one block gets the
    // text; other reads leave the text registers as they were.
    if (specials_.empty() || reg < textBase || (reg - textBase) % 2 != 0 ||
        k >= static_cast<int>(specials_.size()) || count > kSpecialTextRegisters)
        return;
    const SpecialParameter& special = specials_[static_cast<std::size_t>(k)];
    std::uint8_t bytes[2 * kSpecialTextRegisters] = {};
    const std::string label = ToCodePage(special.label).bytes;
    const std::string unit = ToCodePage(special.unit).bytes;
    // The label is cut to 17 bytes and the unit to 5 at byte 18, so bytes 17 and 23 stay zero; the
    // decimals go big-endian in bytes 24 and 25.
    std::copy_n(label.begin(), std::min<std::size_t>(label.size(), 17), bytes);
    std::copy_n(unit.begin(), std::min<std::size_t>(unit.size(), 5), bytes + 18);
    bytes[24] = static_cast<std::uint8_t>(special.decimals >> 8 & 0xFF);
    bytes[25] = static_cast<std::uint8_t>(special.decimals & 0xFF);
    for (int i = 0; i < kSpecialTextRegisters; ++i)
        Put(reg + i, Pair(static_cast<char>(bytes[2 * i]), static_cast<char>(bytes[2 * i + 1])));
}

// Any overlap with a set-up range, e.g. a write at 108 for 4 registers against a range from 100 of
// 10, calls OnSetupChanged once however many ranges are touched.
void StandardInstrument::OnWritten(int reg, int count) {
    for (const auto& [first, size] : SetupRanges()) {
        if (reg < first + size && reg + count > first) {
            OnSetupChanged();
            return;
        }
    }
}

int StandardInstrument::FirstNormalSetup() const {
    return reg::kFirstNormalSetup;
}

// The special group starts at the normal group plus the offset: 132 registers after it for the ORV
// 3.
int StandardInstrument::FirstSpecialSetup() const {
    return reg::kFirstNormalSetup + specialOffset_;
}

int StandardInstrument::FirstBatchSetup() const {
    std::lock_guard lock(mutex_);
    return firstBatch_;
}

int StandardInstrument::FirstStringSetup() const {
    std::lock_guard lock(mutex_);
    return firstString_;
}

// A count of 0 or less leaves no batch group: first 0 and count 0, no area defined. Each batch
// value starts at 0.0.
void StandardInstrument::SetBatchGroup(int firstReg, int count) {
    std::lock_guard lock(mutex_);
    firstBatch_ = count > 0 ? firstReg : 0;
    batchCount_ = std::max(0, count);
    if (batchCount_ > 0)
        DefineArea(firstBatch_, 2 * batchCount_, true);
    for (int b = 0; b < batchCount_; ++b)
        PutFloat(firstBatch_ + 2 * b, 0.0F);
    WriteIdentification();
}

// An empty list leaves no string group; otherwise each string takes kSetupStringRegisters
// registers from firstReg.
void StandardInstrument::SetStringGroup(int firstReg, const std::vector<std::string>& strings) {
    std::lock_guard lock(mutex_);
    stringCount_ = static_cast<int>(strings.size());
    firstString_ = stringCount_ > 0 ? firstReg : 0;
    if (stringCount_ > 0)
        DefineArea(firstString_, kSetupStringRegisters * stringCount_, true);
    for (int s = 0; s < stringCount_; ++s)
        PutSetupString(s, strings[static_cast<std::size_t>(s)]);
    WriteIdentification();
}

// The texts of the simulator are UTF-8 and held in the instruments' code page, as the special
// parameters' labels and units are.
void StandardInstrument::PutSetupString(int slot, const std::string& text) {
    // Takes no lock; SetStringGroup calls it while holding mutex_. Slots outside the group are
    // ignored.
    if (slot < 0 || slot >= stringCount_)
        return;
    const std::string bytes = ToCodePage(text).bytes;
    // Bytes past the text read as zero, padding the slot; text longer than two bytes per register
    // is cut.
    const auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
    for (int i = 0; i < kSetupStringRegisters; ++i) {
        const auto c = static_cast<std::size_t>(2 * i);
        Put(firstString_ + kSetupStringRegisters * slot + i, Pair(at(c), at(c + 1)));
    }
}

std::string StandardInstrument::SetupString(int slot) const {
    std::lock_guard lock(mutex_);
    if (slot < 0 || slot >= stringCount_)
        return {};
    std::uint16_t registers[kSetupStringRegisters] = {};
    for (int i = 0; i < kSetupStringRegisters; ++i)
        registers[i] = Get(firstString_ + kSetupStringRegisters * slot + i);
    // The registers are read back from the slot and unpacked through UnpackText.
    return UnpackText(registers, kSetupStringRegisters);
}

// Replaces the special group: values with their ranges from the special offset, and a text area at
// kSpecialTextOffset above it.
void StandardInstrument::SetSpecialGroup(int offset,
                                         const std::vector<SpecialParameter>& parameters) {
    std::lock_guard lock(mutex_);
    specialOffset_ = offset;
    specials_ = parameters;
    const int first = FirstSpecialSetup();
    if (!specials_.empty()) {
        const auto count = static_cast<int>(specials_.size());
        DefineArea(first, 2 * count, true);
        // Text blocks start every 2 registers, so the area runs to the last block's end: 3
        // specials give 4 + kSpecialTextRegisters registers.
        DefineArea(first + kSpecialTextOffset, 2 * (count - 1) + kSpecialTextRegisters, false);
    }
    for (std::size_t k = 0; k < specials_.size(); ++k) {
        const int r = first + 2 * static_cast<int>(k);
        PutFloat(r, specials_[k].value);
        AddFloatRange(r, specials_[k].min, specials_[k].max);
    }
    WriteIdentification();
}

// Changes only what identification announces; the defined areas and SetupRanges still follow the
// profile's count.
void StandardInstrument::AnnounceSetup(float version, int normalCount) {
    std::lock_guard lock(mutex_);
    announcedVersion_ = version;
    announcedNormalCount_ = normalCount;
    WriteIdentification();
}

// A nonzero code is returned by save-and-exit instead of saving; 0 lets the save go through.
void StandardInstrument::RefuseSave(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    saveRefusal_ = code;
}

// The code the check coil returns in the restore state.
void StandardInstrument::SetCheckResult(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    checkResult_ = code;
}

bool StandardInstrument::InRemoteSetup() const {
    std::lock_guard lock(mutex_);
    return state_ == state::kRemoteSetup;
}

// Normal, special, batch, string, in this order; SetupRegisters and RestoreSetupRegisters both
// walk it, so the groups must stay unchanged between saving and restoring for values to land in
// their own registers. Empty groups contribute nothing.
std::vector<std::pair<int, int>> StandardInstrument::SetupRanges() const {
    return {{FirstNormalSetup(), 2 * profile_.normalSetupCount},
            {FirstSpecialSetup(), 2 * static_cast<int>(specials_.size())},
            {firstBatch_, 2 * batchCount_},
            {firstString_, kSetupStringRegisters * stringCount_}};
}

bool StandardInstrument::InSetupMode() const {
    std::lock_guard lock(mutex_);
    return state_ == state::kRemoteSetup || state_ == state::kRemoteRestore;
}

std::vector<std::uint16_t> StandardInstrument::SetupRegisters() const {
    // All set-up registers flattened in range order.
    std::vector<std::uint16_t> saved;
    for (const auto& [first, size] : SetupRanges()) {
        for (int r = first; r < first + size; ++r)
            saved.push_back(Get(r));
    }
    return saved;
}

void StandardInstrument::RestoreSetupRegisters(const std::vector<std::uint16_t>& saved) {
    std::size_t i = 0;
    for (const auto& [first, size] : SetupRanges()) {
        // A shorter saved list restores only as far as it goes; the rest keep their present
        // values.
        for (int r = first; r < first + size && i < saved.size(); ++r)
            Put(r, saved[i++]);
    }
    // Restored values take effect as if written, e.g. the calibration zero and ORV levels.
    OnSetupChanged();
}

// Remote set-up mode (coil 100) and remote restore state (coil 101): entered from waiting for
// start, normal and error state (set-up mode again while in it); the values written meanwhile are
// taken at once as a working copy, a save keeps them, an exit without saving gives the set-up back
// as it was when the mode was entered. The check of a restored set-up (coil 105) is taken in the
// restore state only.
std::uint16_t StandardInstrument::SetupCommand(int coil) {
    // The check of a restored set-up is tested before inMode, so it answers from the restore state
    // only.
    const bool inMode = state_ == state::kRemoteSetup || state_ == state::kRemoteRestore;
    if (coil == command::kEnterRemoteSetup || coil == command::kEnterRemoteRestore) {
        const std::uint16_t target =
            coil == command::kEnterRemoteSetup ? state::kRemoteSetup : state::kRemoteRestore;
        // Entering set-up while already in it is taken without saving again, so an exit without
        // saving still gives back the set-up from the first entry. Entering restore from restore
        // or set-up falls to the next test and is refused.
        if (state_ == target && target == state::kRemoteSetup)
            return 0;
        if (state_ != state::kWaitForStart && state_ != state::kNormal && state_ != state::kError)
            return command_error::kEnterSetupNotAllowed;
        // The copy is taken before the state changes, from the registers as they stand.
        savedSetup_ = SetupRegisters();
        stateBeforeSetup_ = state_;
        state_ = target;
        return 0;
    }
    if (coil == command::kCheckSetup)
        return state_ != state::kRemoteRestore ? command_error::kWrongState : checkResult_;
    if (!inMode)
        return command_error::kExitSetupNotAllowed;
    // Written values are already in the registers, so a save keeps them; the alternative puts the
    // copy back.
    if (coil == command::kSaveAndExitSetup) {
        if (saveRefusal_ != 0)
            return saveRefusal_;
    } else {
        RestoreSetupRegisters(savedSetup_);
    }
    savedSetup_.clear();
    // A mode entered from the error state ends in normal; from waiting for start or normal it ends
    // where it began.
    state_ = stateBeforeSetup_ == state::kError ? state::kNormal : stateBeforeSetup_;
    return 0;
}

// The two program information blocks overlap: a read from 42996 gets the boot loader's, any
// other the application's.
void StandardInstrument::PutProgramInformation(int reg, int count) {
    // The memory size is put on every read; the blocks only when the read reaches into them.
    Put(reg::kMemorySize, static_cast<std::uint16_t>(bootLoader_.MemoryKb()));
    // Reads wholly before the boot loader block or after the application block skip the blocks.
    if (reg + count <= reg::kBootLoaderBlock || reg >= reg::kProgramBlock + reg::kProgramBlockCount)
        return;
    const bool bootLoaderBlock = reg == reg::kBootLoaderBlock;
    const Bytes& block =
        bootLoaderBlock ? bootLoader_.BootLoaderBlock() : bootLoader_.ApplicationBlock();
    // Both blocks are written over the same kProgramBlockCount registers from their own start.
    const int first = bootLoaderBlock ? reg::kBootLoaderBlock : reg::kProgramBlock;
    for (int i = 0; i < reg::kProgramBlockCount; ++i)
        Put(first + i, BlockRegister(block, i));
}

// Routes a write by its start register: boot loader keys and program area to the boot loader, the
// default set-up key area to its own handler, everything else to Instrument::CheckWrite. The boot
// loader's effect then changes the state or resets the set-up.
std::uint16_t StandardInstrument::CheckWrite(int reg, int count, const std::uint16_t* values) {
    const auto within = [&](int first, int size) { return reg >= first && reg < first + size; };
    BootLoader::Effect effect = BootLoader::Effect::None;
    std::uint16_t refusal = 0;
    if (within(reg::kBootInitiation, 4) || within(reg::kBootErase, 4) ||
        within(reg::kBootRestart, 4) || within(reg::kBootProgram, reg::kBootProgramCount)) {
        // The flag tells the boot loader whether this type takes the default set-up key at the
        // initiation register.
        refusal =
            bootLoader_.Write(reg, count, values, timeMs_, !HasDefaultSetUpRegister(), effect);
    } else if (within(reg::kDefaultSetUpKey, 4)) {
        // The key is taken only when the write starts at the area's first register.
        refusal = reg == reg::kDefaultSetUpKey
                      ? bootLoader_.WriteDefaultSetUpKey(count, values, effect)
                      : command_error::kIllegalStartAddress;
    } else {
        return Instrument::CheckWrite(reg, count, values);
    }
    switch (effect) {
    case BootLoader::Effect::Started:
        state_ = state::kBoot;
        break;
    case BootLoader::Effect::Restarted:
        state_ = state::kNormal;
        break;
    case BootLoader::Effect::DefaultSetUp:
        // ResetSetUp is virtual: a weighing instrument also puts its levels back. defaultSetUps_
        // counts how often this happened.
        ResetSetUp();
        ++defaultSetUps_;
        break;
    case BootLoader::Effect::None:
        break;
    }
    return refusal;
}

void StandardInstrument::OnAdvance(std::int64_t elapsedMs) {
    // The boot loader gets this clock on each key or program write.
    timeMs_ += elapsedMs;
}

void StandardInstrument::ResetSetUp() {
    WriteDeliveredSetup(address_);
}

bool StandardInstrument::HasDefaultSetUpRegister() const {
    // Linear search over the four type codes in kOwnDefaultSetUpRegister.
    return std::find(std::begin(kOwnDefaultSetUpRegister), std::end(kOwnDefaultSetUpRegister),
                     profile_.typeCode) != std::end(kOwnDefaultSetUpRegister);
}

// The boot loader accessors below take mutex_ and forward.
void StandardInstrument::SetMemorySize(int kb) {
    std::lock_guard lock(mutex_);
    bootLoader_.SetMemorySize(kb);
}

int StandardInstrument::MemorySizeKb() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.MemoryKb();
}

Bytes StandardInstrument::Flash() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Flash();
}

std::vector<EraseRecord> StandardInstrument::Erases() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Erases();
}

bool StandardInstrument::InBootLoader() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Running();
}

std::int64_t StandardInstrument::BootLoaderStartedAtMs() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.StartedAtMs();
}

int StandardInstrument::DefaultSetUps() const {
    std::lock_guard lock(mutex_);
    return defaultSetUps_;
}

// ---- WeighingInstrument

WeighingInstrument::WeighingInstrument(const TypeProfile& profile, int address)
    : StandardInstrument(profile, address), load_(profile.weight), capacity_(profile.capacity),
      decimals_(profile.decimals), random_(SerialNumber()) {
    // Tare, zero, gross and net are defined only for types with operator keys; others refuse them
    // as undefined coils.
    if (profile.operatorKeys) {
        for (const int coil : {command::kTare, command::kZero, command::kGross, command::kNet})
            DefineCommand(coil);
    }
    // Besides capacity, sets the ±capacity ranges on the level entries for level-entry types.
    SetCapacity(profile.capacity);
    PutDeliveredLevels();
    // random_ is constructed from the serial number; the first sample is −2 to +2 digits.
    noiseSample_ = static_cast<int>(random_() % 5) - 2;
    // Calibration types also get the shunt coils, the diagnostics area, two-choice relay tests and
    // an analogue test limited to ±25.
    if (Calibration() != nullptr) {
        for (const int coil : {command::kShuntOff, command::kShuntOn})
            DefineCommand(coil);
        DefineArea(reg::kDigitalInput1, reg::kDiagnosticsCount, true);
        AddChoice(reg::kTestRelay1, 2);
        AddChoice(reg::kTestRelay2, 2);
        AddFloatRange(reg::kTestAnalogue, -25.0F, 25.0F);
    }
}

// Slots per family: point 1 value and signal, point 2 value and signal, set zero, zero offset. The
// ZUN's are used only when its set-up reaches slot 52.
const WeighingInstrument::CalibrationSlots* WeighingInstrument::Calibration() const {
    static constexpr CalibrationSlots kOrv = {40, 41, 42, 43, 44, 45};
    static constexpr CalibrationSlots kZun = {47, 48, 49, 50, 51, 52};
    // The MIV's first two of its six points; set zero and zero offset after the shunt signal.
    static constexpr CalibrationSlots kMiv = {41, 42, 47, 48, 55, 56};
    const std::uint16_t type = Profile().typeCode;
    if (type == kOrv3TypeCode || type == kOrv5PTypeCode)
        return &kOrv;
    if (type == kMiv3TypeCode)
        return &kMiv;
    if (type == kZun3TypeCode && Profile().normalSetupCount > kZun.zeroOffset)
        return &kZun;
    return nullptr;
}

void WeighingInstrument::SetDigitalInput(int input, bool on) {
    std::lock_guard lock(mutex_);
    // Input 2 picks the second register; any other number picks the first.
    PutFloat(input == 2 ? reg::kDigitalInput2 : reg::kDigitalInput1, on ? 1.0F : 0.0F);
}

void WeighingInstrument::SetCalibrationDelay(int ms) {
    std::lock_guard lock(mutex_);
    // Negative delays become 0.
    calibrationDelayMs_ = std::max(0, ms);
}

bool WeighingInstrument::ShuntConnected() const {
    std::lock_guard lock(mutex_);
    return shunt_;
}

double WeighingInstrument::CalibrationZero() const {
    std::lock_guard lock(mutex_);
    return calibrationZero_;
}

double WeighingInstrument::SignalNow() const {
    // Gross 600 on a capacity of 1000 gives 1.2 mV/V; with the shunt connected 2.2 mV/V.
    return kRatedOutputMvPerV * GrossNow() / capacity_ + (shunt_ ? kShuntSignalMvPerV : 0.0);
}

// Writes to the inputs are refused; a second calibration point must have a larger signal than
// the first.
std::uint16_t WeighingInstrument::CheckWrite(int reg, int count, const std::uint16_t* values) {
    // A restore stores the calibration as the file has it: no point is measured.
    const CalibrationSlots* slots = state_ == state::kRemoteRestore ? nullptr : Calibration();
    // In restore no slots are checked, so a restored file's calibration is stored as it stands.
    if (slots != nullptr) {
        // Any write overlapping the registers from kDigitalInput1 up to kTestRelay1 is refused,
        // though the area is defined writable.
        if (reg < reg::kTestRelay1 && reg + count > reg::kDigitalInput1)
            return command_error::kIllegalStartAddress;
        // Point 1 taken at 0.8 mV/V with the same load still on refuses point 2; the load has to
        // rise first.
        if (Touches(reg, count, SlotRegister(slots->point2Value)) &&
            SignalNow() <= GetFloat(SlotRegister(slots->point1Signal)))
            return command_error::kIllegalCalibrationDirection;
    }
    return StandardInstrument::CheckWrite(reg, count, values);
}

void WeighingInstrument::PutDeliveredLevels() {
    const TypeProfile& profile = Profile();
    // Slots past the profile's count read as 0.
    const auto slotValue = [&](int slot) {
        return profile.normalSetupCount > slot ? GetFloat(reg::kFirstNormalSetup + 2 * slot) : 0.0F;
    };
    // The ORV's levels start as its set-up has them; the others at half and most of capacity.
    const bool orv = profile.typeCode == kOrv3TypeCode || profile.typeCode == kOrv5PTypeCode;
    // ORV levels come from set-up slots 1 and 5; other types get half and 0.8 of capacity, 250 and
    // 400 for a capacity of 500.
    PutFloat(reg::kLevel1, orv ? slotValue(1) : static_cast<float>(capacity_ * 0.5));
    PutFloat(reg::kLevel2, orv ? slotValue(5) : static_cast<float>(capacity_ * 0.8));
}

void WeighingInstrument::ResetSetUp() {
    StandardInstrument::ResetSetUp();
    PutDeliveredLevels();
}

void WeighingInstrument::SetWeight(double gross) {
    std::lock_guard lock(mutex_);
    // Stored so GrossNow gives back gross before swing and noise: gross 600 with a zero offset of
    // 2 stores a load of 602.
    load_ = gross + zeroOffset_ + calibrationZero_;
}

double WeighingInstrument::Weight() const {
    std::lock_guard lock(mutex_);
    return GrossNow();
}

void WeighingInstrument::SetDecimals(int decimals) {
    std::lock_guard lock(mutex_);
    // Digit() uses these: decimals 2 gives 0.01.
    decimals_ = std::clamp(decimals, 0, 9);
}

int WeighingInstrument::Decimals() const {
    std::lock_guard lock(mutex_);
    return decimals_;
}

void WeighingInstrument::SetCapacity(double capacity) {
    std::lock_guard lock(mutex_);
    // Zero or negative capacity becomes 1.0, keeping the divisions by capacity_ finite.
    capacity_ = capacity > 0.0 ? capacity : 1.0;
    if (Profile().levelEntry) {
        const auto limit = static_cast<float>(capacity_);
        AddFloatRange(reg::kLevel1, -limit, limit);
        AddFloatRange(reg::kLevel2, -limit, limit);
    }
}

void WeighingInstrument::SetNetMode(bool on) {
    std::lock_guard lock(mutex_);
    netMode_ = on;
}

bool WeighingInstrument::NetMode() const {
    std::lock_guard lock(mutex_);
    return netMode_;
}

void WeighingInstrument::SetTare(double tare) {
    std::lock_guard lock(mutex_);
    tare_ = tare;
}

double WeighingInstrument::Tare() const {
    std::lock_guard lock(mutex_);
    return tare_;
}

void WeighingInstrument::SetMotion(bool on) {
    std::lock_guard lock(mutex_);
    motion_ = on;
}

void WeighingInstrument::SetNoise(int digits) {
    std::lock_guard lock(mutex_);
    noiseDigits_ = std::max(0, digits);
    // The sample goes to 0 at once; with 0 digits no new sample is drawn, so the weight stays
    // steady.
    noiseSample_ = 0;
}

void WeighingInstrument::SetSwing(double amplitude, int periodMs) {
    std::lock_guard lock(mutex_);
    swingAmplitude_ = amplitude;
    // At least 1 ms, so GrossNow never divides by zero.
    swingPeriodMs_ = std::max(1, periodMs);
}

void WeighingInstrument::SetAnalogueVoltage(bool on) {
    std::lock_guard lock(mutex_);
    voltage_ = on;
}

void WeighingInstrument::SetLevel(int level, float value) {
    std::lock_guard lock(mutex_);
    PutFloat(level == 2 ? reg::kLevel2 : reg::kLevel1, value);
}

float WeighingInstrument::Level(int level) const {
    std::lock_guard lock(mutex_);
    return GetFloat(level == 2 ? reg::kLevel2 : reg::kLevel1);
}

double WeighingInstrument::Digit() const {
    return std::pow(10.0, -decimals_);
}

double WeighingInstrument::GrossNow() const {
    const double swing =
        swingAmplitude_ == 0.0
            ? 0.0
            : swingAmplitude_ *
                  std::sin(2.0 * std::numbers::pi * static_cast<double>(timeMs_) / swingPeriodMs_);
    // The demo ORV: load 600, swing 350 over 40,000 ms; at 10,000 ms the sine is 1, so gross is
    // 950 before zero offsets and noise.
    return load_ + swing - zeroOffset_ - calibrationZero_ + noiseSample_ * Digit();
}

void WeighingInstrument::OnAdvance(std::int64_t elapsedMs) {
    StandardInstrument::OnAdvance(elapsedMs);
    timeMs_ += elapsedMs;
    sinceNoiseMs_ += elapsedMs;
    // One draw per call at most: 250 ms elapsed from 0 leaves a remainder of 50 and draws once.
    if (sinceNoiseMs_ < kNoisePeriodMs)
        return;
    sinceNoiseMs_ %= kNoisePeriodMs;
    if (noiseDigits_ > 0) {
        // 3 noise digits give 7 values, −3 to +3 digits.
        const auto span = static_cast<unsigned>(2 * noiseDigits_ + 1);
        noiseSample_ = static_cast<int>(random_() % span) - noiseDigits_;
    }
}

std::uint16_t WeighingInstrument::OnCommand(int coil, bool on) {
    if (coil == command::kStart || coil == command::kEnterRemoteSetup ||
        coil == command::kEnterRemoteRestore || coil == command::kSaveAndExitSetup ||
        coil == command::kExitSetupWithoutSave || coil == command::kCheckSetup || !on) {
        // Start, set-up coils and any coil forced off go to the base; the shunt is dropped
        // afterwards unless the state is remote set-up, so ending the mode disconnects it.
        const std::uint16_t refusal = StandardInstrument::OnCommand(coil, on);
        if (state_ != state::kRemoteSetup)
            shunt_ = false;
        return refusal;
    }
    // The calibration resistor is connected in remote set-up only; it goes when the mode ends.
    if (coil == command::kShuntOff) {
        // Disconnecting is taken in any state.
        shunt_ = false;
        return 0;
    }
    if (coil == command::kShuntOn) {
        if (state_ != state::kRemoteSetup)
            return command_error::kWrongState;
        shunt_ = true;
        return 0;
    }
    // The operator keys work from the normal display only.
    if (state_ != state::kNormal)
        return command_error::kRemoteOperationNotAllowed;
    switch (coil) {
    case command::kTare:
        return TakeTare();
    case command::kZero:
        return SetZero();
    case command::kGross:
        netMode_ = false;
        return 0;
    case command::kNet:
        return SwitchToNet();
    default:
        return 0;
    }
}

std::uint16_t WeighingInstrument::TakeTare() {
    if (motion_)
        return command_error::kUnstableWeight;
    // Rounded to the display digit: 412.34 with decimals 1 becomes 412.3, the tare then matching
    // the shown gross.
    const double gross = std::round(GrossNow() / Digit()) * Digit();
    if (gross < 0.0)
        return command_error::kNegativeGrossTare;
    tare_ = gross;
    netMode_ = true;
    return 0;
}

std::uint16_t WeighingInstrument::SetZero() {
    if (motion_)
        return command_error::kUnstableWeight;
    if (netMode_)
        return command_error::kInNetMode;
    const double gross = GrossNow();
    if (std::abs(gross) > kZeroLimitOfCapacity * capacity_)
        return command_error::kOutsideZeroLimits;
    // The noise is left out: a gross of 5.2 that includes +0.1 of noise adds 5.1, so the weight
    // shows 0 apart from noise.
    zeroOffset_ += gross - noiseSample_ * Digit();
    return 0;
}

std::uint16_t WeighingInstrument::SwitchToNet() {
    // Net mode needs a tare taken or set before.
    if (tare_ == 0.0)
        return command_error::kNetModeNotAllowed;
    netMode_ = true;
    return 0;
}

// The ORV keeps its levels in its set-up: a level written either way is the same value. A
// calibration point stores the signal measured at the moment; set zero makes the weight on the
// scale show the value written, through the zero offset. The calibration itself does not change
// how the simulated weight is shown.
void WeighingInstrument::OnWritten(int reg, int count) {
    // The base call reacts to any set-up write first, loading the calibration zero from the zero
    // offset slot.
    StandardInstrument::OnWritten(reg, count);
    const CalibrationSlots* slots = state_ == state::kRemoteRestore ? nullptr : Calibration();
    if (slots != nullptr) {
        for (const auto& [value, signal] : {std::pair{slots->point1Value, slots->point1Signal},
                                            std::pair{slots->point2Value, slots->point2Signal}}) {
            // Writing a point's value stores the signal at that moment in its signal slot and
            // delays the reply by the set calibration delay.
            if (Touches(reg, count, SlotRegister(value))) {
                PutFloat(SlotRegister(signal), static_cast<float>(SignalNow()));
                DelayReply(calibrationDelayMs_);
            }
        }
        if (Touches(reg, count, SlotRegister(slots->setZero))) {
            const double shown = GrossNow() - noiseSample_ * Digit();
            // Shown 12.0 with 10.0 written adds 2.0, so the same load then shows 10.0; the total
            // is written back to the zero offset slot.
            calibrationZero_ += shown - GetFloat(SlotRegister(slots->setZero));
            PutFloat(SlotRegister(slots->zeroOffset), static_cast<float>(calibrationZero_));
            DelayReply(calibrationDelayMs_);
        }
    }
    const bool orv = Profile().typeCode == kOrv3TypeCode || Profile().typeCode == kOrv5PTypeCode;
    if (!orv)
        return;
    for (const auto& [entry, slot] : {std::pair{reg::kLevel1, kOrvLevel1ValueSlot},
                                      std::pair{reg::kLevel2, kOrvLevel2ValueSlot}}) {
        // Only a write covering both registers of a level entry is copied into the set-up, e.g. 4
        // registers from kLevel1 copies both.
        if (reg <= entry && reg + count >= entry + 2)
            PutFloat(FirstNormalSetup() + 2 * slot, GetFloat(entry));
    }
}

void WeighingInstrument::OnSetupChanged() {
    if (const CalibrationSlots* slots = Calibration()) {
        // Written, restored or delivered: the zero offset is what the set-up holds.
        const float offset = GetFloat(SlotRegister(slots->zeroOffset));
        // A non-finite offset, e.g. from a restored file, becomes 0 rather than spoiling every
        // weight.
        calibrationZero_ = std::isfinite(offset) ? offset : 0.0;
    }
    const bool orv = Profile().typeCode == kOrv3TypeCode || Profile().typeCode == kOrv5PTypeCode;
    if (!orv)
        return;
    // The reverse of OnWritten's copy: the set-up's level values go into the level entries.
    PutFloat(reg::kLevel1, GetFloat(FirstNormalSetup() + 2 * kOrvLevel1ValueSlot));
    PutFloat(reg::kLevel2, GetFloat(FirstNormalSetup() + 2 * kOrvLevel2ValueSlot));
}

void WeighingInstrument::RefreshLive() {
    const double digit = Digit();
    // Every live value is based on the gross rounded to the display digit.
    const double gross = std::round(GrossNow() / digit) * digit;
    const double net = gross - tare_;
    const float level1 = GetFloat(reg::kLevel1);
    const float level2 = GetFloat(reg::kLevel2);
    // Relays compare gross, even in net mode, and switch exactly at the level with no hysteresis.
    const bool relay1 = gross >= level1;
    const bool relay2 = gross >= level2;
    const double fraction = gross / capacity_;

    std::uint16_t weightBits = 0;
    // Gross within half a digit of 0 sets the zero bit.
    if (std::abs(gross) < digit / 2)
        weightBits |= bits::kZero;
    if (netMode_)
        weightBits |= bits::kNetMode;
    if (motion_)
        weightBits |= bits::kMotion;
    // A relay test forces the relay while it is set.
    const bool diagnostics = Calibration() != nullptr;
    const bool test1 = diagnostics && GetFloat(reg::kTestRelay1) >= 1.0F;
    const bool test2 = diagnostics && GetFloat(reg::kTestRelay2) >= 1.0F;
    std::uint16_t outputBits = 0;
    if (relay1 || test1)
        outputBits |= bits::kRelay1;
    if (relay2 || test2)
        outputBits |= bits::kRelay2;
    if (voltage_)
        outputBits |= bits::kVoltageOutput;
    Put(reg::kWeightBits, weightBits);
    Put(reg::kOutputBits, outputBits);
    // Level states repeat only the relay bits; the voltage bit is masked off.
    Put(reg::kLevelStates,
        static_cast<std::uint16_t>(outputBits & (bits::kRelay1 | bits::kRelay2)));

    PutScaled(reg::kGross, gross, decimals_);
    PutScaled(reg::kNet, net, decimals_);
    const float forced = diagnostics ? GetFloat(reg::kTestAnalogue) : 0.0F;
    // A nonzero analogue test value overrides; otherwise half capacity gives 5 V, or 4 + 16 × 0.5
    // = 12 mA on current, clamped to ±10.5 V or 0 to 24 mA.
    const double analogue = forced != 0.0F ? forced
                            : voltage_     ? std::clamp(10.0 * fraction, -10.5, 10.5)
                                           : std::clamp(4.0 + 16.0 * fraction, 0.0, 24.0);
    PutScaled(reg::kAnalogue, analogue, 3);
    PutScaled(reg::kSignal, SignalNow(), 4);
    // Overrides only the status register put by OnRead; status_ itself is unchanged. Remote set-up
    // is shown only when no other status is set.
    if (shunt_)
        Put(reg::kStatus, status::kCalibrationResistor);
    else if (status_ == 0 && state_ == state::kRemoteSetup)
        Put(reg::kStatus, status::kRemoteSetup);
    // The decimals register two above each scaled value gets 0xFF, marking gross, net and signal
    // as not valid.
    if (SignalLost(status_)) {
        for (const int scaled : {reg::kGross, reg::kNet, reg::kSignal})
            Put(scaled + 2, kInvalidDecimals);
    }
    PutScaled(reg::kLevel1Shown, level1, decimals_);
    PutScaled(reg::kLevel2Shown, level2, decimals_);
}

// ---- Making instruments

std::shared_ptr<StandardInstrument> MakeInstrument(std::string_view key, int address) {
    // Unknown keys give nullptr; the MIV type has its own class, other weighing types
    // WeighingInstrument, the rest StandardInstrument.
    const TypeProfile* profile = FindProfile(key);
    if (profile == nullptr)
        return nullptr;
    if (profile->typeCode == kMiv3TypeCode)
        return std::make_shared<MivInstrument>(*profile, address);
    if (profile->weighing)
        return std::make_shared<WeighingInstrument>(*profile, address);
    return std::make_shared<StandardInstrument>(*profile, address);
}

std::shared_ptr<WeighingInstrument> MakeWeighingInstrument(std::string_view key, int address) {
    // Null for an unknown key or when the instrument made is not a WeighingInstrument.
    return std::dynamic_pointer_cast<WeighingInstrument>(MakeInstrument(key, address));
}

void AddDemoInstruments(Bus& bus, const DemoOptions& options) {
    // Demo addresses 1, 2, 3, 4, 5 and 10; the ORV gets swing and may wait for start, the others
    // keep their profile defaults.
    auto orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
    // The load swings slowly through both levels (500 and 800), so the relays are seen to work.
    orv->SetWeight(600.0);
    // 600 ± 350 runs from 250 to 950 over 40 s, crossing both ORV levels.
    orv->SetSwing(350.0, 40'000);
    if (options.orvWaitsForStart)
        orv->SetState(state::kWaitForStart);
    bus.Add(2, MakeInstrument("orv5p", 2));
    // The MIV's load swings across its levels 2, 3 and 4, so their states are seen to change.
    auto miv = bus.Add(3, MakeMivInstrument(3));
    miv->SetSwing(40.0, 30'000);
    bus.Add(4, MakeInstrument("zun3", 4));
    bus.Add(5, MakeInstrument("pel3", 5));
    // "io" gives the HOLM 3 profile.
    bus.Add(10, MakeInstrument("io", 10));
}

std::unique_ptr<Bus> MakeDemoBus(const DemoOptions& options) {
    // The caller owns the bus and the instruments it holds.
    auto bus = std::make_unique<Bus>();
    AddDemoInstruments(*bus, options);
    return bus;
}

} // namespace pondix::sim
