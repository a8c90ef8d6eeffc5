/*
 * Simulates the MIV 3 on top of WeighingInstrument. The constructor defines the extra register
 * areas, the float ranges and the choice limits of the set-up, then writes the delivered values
 * through PutDeliveredMivSetup, which ResetSetUp reruns after the base reset. OnCommand handles
 * the batch set-up coils and the save check before passing other commands to the base. RefreshLive
 * runs after the base refresh and derives the level states, shown levels, setpoints and extra
 * status bits from the rounded gross weight and from fields that the public setters change under
 * mutex_.
 */
#include "sim/miv_instrument.h"

#include "instrument/register_formats.h"

#include <algorithm>
#include <cmath>

namespace pondix::sim {

namespace {

// Eight levels at two registers per float give 16 registers; shown levels take three registers
// each, 24 in all.
constexpr int kLevelRegisters = 2 * miv_reg::kLevelCount;
constexpr int kLevelsShownRegisters = 3 * miv_reg::kLevelCount;

// Levels outside 1-8 are clamped, so level 0 reads level 1 and level 9 reads level 8; level 3 is
// at 41826 + 4 = 41830.
int LevelEntry(int level) {
    return miv_reg::kLevelEntry + 2 * (std::clamp(level, 1, miv_reg::kLevelCount) - 1);
}

// The choice parameters of the set-up and how many values each takes: slots first, first +
// stride, ... up to last (the instrument refuses other values with 106).
struct ChoiceRun {
    // First slot of the run, counted within the group or activity the table belongs to.
    int first;
    int last;
    // Step between slots: {58, 64, 6, 7} covers slots 58 and 64, and {82, 100, 3, 11} covers the
    // seven slots 82, 85, ..., 100.
    int stride;
    int choices;
};
// clang-format off
const ChoiceRun kNormalChoices[] = {
    {0, 0, 1, 8},     {1, 1, 1, 2},     {2, 2, 1, 6},     {3, 3, 1, 8},     {4, 4, 1, 10},
    {5, 5, 1, 3},     {6, 10, 1, 2},    {12, 12, 1, 2},   {14, 14, 1, 23},  {15, 15, 1, 15},
    {17, 17, 1, 2},   {18, 18, 1, 4},   {23, 23, 1, 2},   {26, 26, 1, 3},   {28, 28, 1, 3},
    {30, 31, 1, 3},   {32, 32, 1, 4},
    {58, 64, 6, 7},   {68, 68, 1, 7},   {61, 61, 1, 8},                       // COM modes
    {59, 65, 6, 10},  {69, 69, 1, 10},  {62, 62, 1, 12},                      // baud rates
    {60, 66, 3, 9},   {70, 70, 1, 9},   {67, 71, 4, 4},                       // formats, positions
    {72, 72, 1, 5},   {73, 73, 1, 6},   {74, 77, 1, 6},   {78, 78, 1, 11},
    {79, 79, 1, 10},  {82, 100, 3, 11}, {80, 101, 3, 3},                      // levels
    {103, 104, 1, 10}, {105, 122, 1, 20}, {123, 140, 1, 22},                  // setpoints, I/O
    {141, 148, 7, 6}, {142, 149, 7, 7}, {147, 154, 7, 10},                    // analogue outputs
    {155, 155, 1, 2}, {156, 156, 1, 15}, {157, 157, 1, 6},                    // flow rate
};
const ChoiceRun kBatchSettingChoices[] = {{0, 0, 1, 2}, {1, 1, 1, 4}, {2, 2, 1, 5}, {3, 3, 1, 3}};
// Positions inside an activity of 25 parameters.
const ChoiceRun kActivityChoices[] = {
    {0, 0, 1, 11}, {1, 1, 1, 2}, {2, 4, 1, 18}, {5, 5, 1, 2}, {14, 14, 1, 6}, {15, 15, 1, 18},
    {18, 20, 1, 2}, {21, 21, 1, 2}, {22, 22, 1, 4}, {23, 23, 1, 23},
};
// clang-format on
constexpr int kActivityLength = 25;
// Six activities of 25 slots after the four batch settings end at slot 4 + 150 = 154, which is
// kBatchSetupCount.
constexpr int kActivityCount = 6;
constexpr int kFirstActivity = 4;

// The set-up as delivered: the parameters that are not 0.
struct SlotValue {
    int slot;
    float value;
};
// Slots not listed stay zero, because PutDeliveredMivSetup clears every normal slot before writing
// these.
const SlotValue kDeliveredNormal[] = {
    {0, 1},    {3, 4},  {14, 2},  {18, 1},   {19, 200},  {20, 0.5F}, {21, 0.5F}, {22, 1},  {26, 1},
    {27, 310}, {33, 1}, {34, 1},  {35, 300}, {36, 2},    {40, 2},    {42, 300},  {48, 2},  {58, 1},
    {59, 5},   {60, 6}, {141, 1}, {142, 3},  {144, 300}, {156, 6},   {157, 2},   {158, 1},
};
constexpr int kResolutionSlot = 15;
constexpr int kCapacitySlot = 16;
constexpr int kAddressSlot = 57;
// Level n has a source at slot 79 + 3(n-1) and a hysteresis at slot 81 + 3(n-1).
constexpr int kFirstLevelSource = 79;
constexpr int kFirstLevelHysteresis = 81;
// The special parameters as delivered.
const std::vector<SpecialParameter> kMivSpecials = {
    {"Peak hold", "", 0, 0.0F, 0.0F, 1.0F},
    {"Tare limit", "kg", 2, 50.0F, 0.0F, 300.0F},
};
// The activity names, then the other text parameters.
const std::vector<std::string> kMivStrings = {
    "Filling", "Dosing", "Emptying", "Mixing", "Weighing", "Discharging", "", "", "", "", "",
    "",        "",       "",         "",       "",
};

} // namespace

MivInstrument::MivInstrument(const TypeProfile& profile, int address)
    : WeighingInstrument(profile, address) {
    DefineArea(miv_reg::kLevelEntry, kLevelRegisters, true);
    DefineArea(miv_reg::kLevelsShown, kLevelsShownRegisters, false);
    DefineArea(miv_reg::kName, miv_reg::kNameRegisters, true);
    // As delivered: the levels at tenths of the capacity, the setpoints at a third and two thirds.
    const double capacity = profile.capacity;
    // With a capacity of 300 the levels start at 30, 60, ..., 240, each limited to -300 to 300.
    for (int level = 1; level <= miv_reg::kLevelCount; ++level) {
        const auto limit = static_cast<float>(capacity);
        AddFloatRange(LevelEntry(level), -limit, limit);
        PutFloat(LevelEntry(level), static_cast<float>(capacity * level / 10.0));
    }
    // Setpoints are held as doubles and reach their registers only when RefreshLive scales them; a
    // capacity of 300 gives 100 and 200.
    setpoints_[0] = capacity / 3.0;
    setpoints_[1] = capacity * 2.0 / 3.0;
    SetName("Scale " + std::to_string(address));

    DefineArea(miv_reg::kBatchSetup, 1, false);
    DefineArea(miv_reg::kCalibrationStatus, 2, false);
    DefineArea(miv_reg::kAnalogue1Force, 4, true);
    for (const int force : {miv_reg::kAnalogue1Force, miv_reg::kAnalogue2Force})
        AddFloatRange(force, -25.0F, 25.0F);
    PutFloat(miv_reg::kCalibrationStatus, 0.0F);
    for (const int coil : {miv_command::kEnterBatchSetup, miv_command::kLeaveBatchSetup})
        DefineCommand(coil);
    SetSpecialGroup(miv_reg::kSpecialSetupOffset, kMivSpecials);
    // Each normal slot is a float, so slot s sits at FirstNormalSetup() + 2s.
    for (const ChoiceRun& run : kNormalChoices) {
        for (int slot = run.first; slot <= run.last; slot += run.stride)
            AddChoice(FirstNormalSetup() + 2 * slot, run.choices);
    }
    // The address and capacity slots get float ranges instead of choice counts.
    AddFloatRange(FirstNormalSetup() + 2 * kAddressSlot, 1.0F, 247.0F);
    AddFloatRange(FirstNormalSetup() + 2 * kCapacitySlot, 1.0F, 999999.0F);
    PutDeliveredMivSetup();
    for (const ChoiceRun& run : kBatchSettingChoices)
        AddChoice(FirstBatchSetup() + 2 * run.first, run.choices);
    // Activity k starts at batch slot 4 + 25k, and every activity gets the same choice limits at
    // the same offsets.
    for (int k = 0; k < kActivityCount; ++k) {
        for (const ChoiceRun& run : kActivityChoices) {
            for (int j = run.first; j <= run.last; j += run.stride)
                AddChoice(FirstBatchSetup() + 2 * (kFirstActivity + kActivityLength * k + j),
                          run.choices);
        }
    }
}

// The normal parameters as delivered (the levels by net weight, kg with the weight's decimals),
// the batch group cleared with tolerances of 1 % and scale factors of 1, and the activity names.
void MivInstrument::PutDeliveredMivSetup() {
    const int first = FirstNormalSetup();
    // Every normal slot is zeroed first, so that kDeliveredNormal only needs to list the values
    // that are not 0.
    for (int slot = 0; slot < Profile().normalSetupCount; ++slot)
        PutFloat(first + 2 * slot, 0.0F);
    for (const SlotValue& delivered : kDeliveredNormal)
        PutFloat(first + 2 * delivered.slot, delivered.value);
    // Resolution choices run 0.001, 0.002, 0.005, 0.01, ...: 1 digit of the decimals.
    PutFloat(first + 2 * kResolutionSlot,
             static_cast<float>(3 * (3 - std::min(Profile().decimals, 3))));
    PutFloat(first + 2 * kCapacitySlot, static_cast<float>(Profile().capacity));
    PutFloat(first + 2 * kAddressSlot, static_cast<float>(Address()));
    for (int level = 0; level < miv_reg::kLevelCount; ++level) {
        PutFloat(first + 2 * (kFirstLevelSource + 3 * level), 1.0F);
        PutFloat(first + 2 * (kFirstLevelHysteresis + 3 * level), 0.5F);
    }
    SetBatchGroup(miv_reg::kFirstBatchSetup, miv_reg::kBatchSetupCount);
    for (int k = 0; k < kActivityCount; ++k) {
        // Activity k's first register is kFirstBatchSetup + 2(4 + 25k), which is 41458 for k = 1;
        // positions 7, 8 and 24 lie at +14, +16 and +48.
        const int activity = miv_reg::kFirstBatchSetup + 2 * (kFirstActivity + kActivityLength * k);
        PutFloat(activity + 2 * 7, 1.0F);  // minus tolerance
        PutFloat(activity + 2 * 8, 1.0F);  // plus tolerance
        PutFloat(activity + 2 * 24, 1.0F); // scale factor
    }
    SetStringGroup(miv_reg::kFirstStringSetup, kMivStrings);
}

void MivInstrument::ResetSetUp() {
    // The base reset runs first, then the MIV values are written over it.
    WeighingInstrument::ResetSetUp();
    PutDeliveredMivSetup();
}

// Batch set-up: entered with coil 17 and left with coil 18; the batch parameters written in
// between are taken at once.
std::uint16_t MivInstrument::OnCommand(int coil, bool on) {
    // Entering and leaving only set register 40162, which InBatchSetup reads, and return 0 as the
    // command's result.
    if (on && coil == miv_command::kEnterBatchSetup) {
        Put(miv_reg::kBatchSetup, 1);
        return 0;
    }
    if (on && coil == miv_command::kLeaveBatchSetup) {
        Put(miv_reg::kBatchSetup, 0);
        return 0;
    }
    // In remote set-up the check answers whether the set-up may be saved as it is.
    if (on && coil == command::kCheckSetup && state_ == state::kRemoteSetup)
        return saveCheck_;
    // Coils 17 and 18 turned off, the check outside remote set-up, and every other coil go to the
    // base class.
    return WeighingInstrument::OnCommand(coil, on);
}

bool MivInstrument::InBatchSetup() const {
    std::lock_guard lock(mutex_);
    return Get(miv_reg::kBatchSetup) != 0;
}

void MivInstrument::SetSaveCheckResult(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    saveCheck_ = code;
}

void MivInstrument::SetCalibrationStatus(int bits) {
    std::lock_guard lock(mutex_);
    PutFloat(miv_reg::kCalibrationStatus, static_cast<float>(bits));
}

void MivInstrument::SetMivLevel(int level, float value) {
    std::lock_guard lock(mutex_);
    PutFloat(LevelEntry(level), value);
}

float MivInstrument::MivLevel(int level) const {
    std::lock_guard lock(mutex_);
    return GetFloat(LevelEntry(level));
}

void MivInstrument::SetSetpoint(int setpoint, double value) {
    std::lock_guard lock(mutex_);
    // Setpoint 2 selects the second value; any other number, 1 included, sets the first.
    setpoints_[setpoint == 2 ? 1 : 0] = value;
}

void MivInstrument::SetName(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Exactly six registers are written from the packed text, so PackText must return at least six
    // values.
    const std::vector<std::uint16_t> packed = PackText(name, miv_reg::kNameRegisters);
    for (int i = 0; i < miv_reg::kNameRegisters; ++i)
        Put(miv_reg::kName + i, packed[static_cast<std::size_t>(i)]);
}

std::string MivInstrument::Name() const {
    std::lock_guard lock(mutex_);
    std::uint16_t registers[miv_reg::kNameRegisters];
    for (int i = 0; i < miv_reg::kNameRegisters; ++i)
        registers[i] = Get(miv_reg::kName + i);
    return UnpackText(registers, miv_reg::kNameRegisters);
}

void MivInstrument::SetIoBusFaulty(bool faulty) {
    std::lock_guard lock(mutex_);
    ioBusFaulty_ = faulty;
}

void MivInstrument::SetWeightStatusBit15(bool on) {
    std::lock_guard lock(mutex_);
    bit15_ = on;
}

void MivInstrument::SetOptions(float options) {
    std::lock_guard lock(mutex_);
    options_ = options;
    PutFloat(miv_reg::kOptions, options);
}

void MivInstrument::RefreshLive() {
    WeighingInstrument::RefreshLive();
    const int decimals = Decimals();
    // The weight is rounded to the display digit before the levels are compared: with 2 decimals,
    // 29.996 becomes 30.00 and so reaches a level of 30.
    const double digit = std::pow(10.0, -decimals);
    const double gross = std::round(Weight() / digit) * digit;

    std::uint16_t states = 0;
    for (int level = 1; level <= miv_reg::kLevelCount; ++level) {
        const float value = GetFloat(LevelEntry(level));
        // Level n sets bit n-1, so with levels 1 and 3 active the states register holds 5.
        if (gross >= value)
            states = static_cast<std::uint16_t>(states | 1U << (level - 1));
        // Each level's entry float is copied to its shown slot at 44039 + 3(n-1), scaled to the
        // current decimals.
        PutScaled(miv_reg::kLevelsShown + 3 * (level - 1), value, decimals);
    }
    Put(miv_reg::kLevelStates, states);
    PutScaled(miv_reg::kSetpoint1, setpoints_[0], decimals);
    PutScaled(miv_reg::kSetpoint2, setpoints_[1], decimals);

    // The output bits are read, changed and written back, so only the I/O bus bit changes.
    std::uint16_t outputBits = Get(reg::kOutputBits);
    outputBits = static_cast<std::uint16_t>(ioBusFaulty_ ? outputBits | miv_bits::kIoBusFaulty
                                                         : outputBits & ~miv_bits::kIoBusFaulty);
    Put(reg::kOutputBits, outputBits);
    // Bit 15 is only ever set here, never cleared: with bit15_ false, the weight bits stay as the
    // base refresh left them.
    if (bit15_)
        Put(reg::kWeightBits,
            static_cast<std::uint16_t>(Get(reg::kWeightBits) | miv_bits::kWeightStatusBit15));
}

std::shared_ptr<MivInstrument> MakeMivInstrument(int address) {
    // dynamic_pointer_cast gives a null pointer when the instrument made for "miv3" is not a
    // MivInstrument.
    return std::dynamic_pointer_cast<MivInstrument>(MakeInstrument("miv3", address));
}

} // namespace pondix::sim
