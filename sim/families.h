#pragma once
// The instrument families as they answer on the line: the common live block at 40001, the
// identification floats at 40200 and 40370, the program information block at 42998, the states
// and the start command, and for the weighing families a weight that moves, the input signal, the
// analogue output, two levels with their relays, and the operator keys.
#include "sim/boot_loader.h"
#include "sim/bus.h"
#include "sim/instrument.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pondix::sim {

// Registers every family answers at.
namespace reg {
inline constexpr int kTypeCode = 40001;
inline constexpr int kSerialHigh = 40004;
inline constexpr int kSerialLow = 40005;
inline constexpr int kCommandError = 40007;
inline constexpr int kState = 40008;
inline constexpr int kStatus = 40009;
inline constexpr int kWeightBits = 40010; // bit 3 zero, bit 6 net mode, bit 7 motion
inline constexpr int kOutputBits = 40011; // bit 0 relay 1, bit 1 relay 2, bit 11 voltage output
inline constexpr int kGross = 40012;      // scaled values: integer high, low, decimals
inline constexpr int kNet = 40015;
inline constexpr int kAnalogue = 40024;
inline constexpr int kSignal = 40027;
inline constexpr int kLevel1Shown = 40031;
inline constexpr int kLevel2Shown = 40034;
inline constexpr int kLevelStates = 40045; // bit n-1: level n active
inline constexpr int kLiveBlock = 40001;
inline constexpr int kLiveBlockCount = 50;
inline constexpr int kIdentification = 40200; // 5 floats
inline constexpr int kLevel1 = 40234;         // float, written by the level entry
inline constexpr int kLevel2 = 40236;
inline constexpr int kSetupGroups = 40370;  // 15 floats
inline constexpr int kProgramBlock = 42998; // 23 registers
inline constexpr int kProgramBlockCount = 23;
inline constexpr int kProgramText = 43001; // 4 registers, 8 characters
inline constexpr int kFirstNormalSetup = 41000;
// Diagnostics of the ORV and ZUN: digital inputs 1 and 2 (read only), the relay tests (0 off,
// 1 on) and the analogue output test (forced while not 0), one float each.
inline constexpr int kDigitalInput1 = 41360;
inline constexpr int kDigitalInput2 = 41362;
inline constexpr int kTestRelay1 = 41364;
inline constexpr int kTestRelay2 = 41366;
inline constexpr int kTestAnalogue = 41368;
inline constexpr int kDiagnosticsCount = 10;
// Registers of the simulator's own, writable without any check: the place to try the
// communication tester's number formats.
inline constexpr int kScratch = 49001;
inline constexpr int kScratchCount = 100;
} // namespace reg

namespace bits {
inline constexpr std::uint16_t kZero = 1U << 3;
inline constexpr std::uint16_t kNetMode = 1U << 6;
inline constexpr std::uint16_t kMotion = 1U << 7;
inline constexpr std::uint16_t kRelay1 = 1U << 0;
inline constexpr std::uint16_t kRelay2 = 1U << 1;
inline constexpr std::uint16_t kVoltageOutput = 1U << 11;
} // namespace bits

namespace state {
inline constexpr std::uint16_t kStartingUp = 0;
inline constexpr std::uint16_t kWaitForStart = 1;
inline constexpr std::uint16_t kNormal = 2;
inline constexpr std::uint16_t kLocalSetup = 3;
inline constexpr std::uint16_t kRemoteSetup = 4;
inline constexpr std::uint16_t kRemoteRestore = 5;
inline constexpr std::uint16_t kError = 6;
inline constexpr std::uint16_t kBoot = 99;
} // namespace state

namespace status {
inline constexpr std::uint16_t kRemoteSetup = 1;          // reported while in remote set-up
inline constexpr std::uint16_t kCalibrationResistor = 19; // the shunt is connected
inline constexpr std::uint16_t kUnderload = 6;
} // namespace status

namespace command {
inline constexpr int kTare = 7;
inline constexpr int kZero = 8;
inline constexpr int kGross = 9;
inline constexpr int kNet = 10;
inline constexpr int kShuntOff = 11; // the calibration resistor
inline constexpr int kShuntOn = 12;
inline constexpr int kStart = 16;
inline constexpr int kEnterRemoteSetup = 100;
inline constexpr int kEnterRemoteRestore = 101;
inline constexpr int kSaveAndExitSetup = 102;
inline constexpr int kExitSetupWithoutSave = 103;
inline constexpr int kCheckSetup = 105; // check a restored set-up
} // namespace command

// Where an instrument describes its special parameters: 16 registers at the parameter's value
// register + 1000, label from byte 0, unit from byte 18, decimals in bytes 24-25.
inline constexpr int kSpecialTextOffset = 1000;
inline constexpr int kSpecialTextRegisters = 16;
// A string set-up parameter: twelve characters in six registers.
inline constexpr int kSetupStringRegisters = 6;

// A special set-up parameter as the instrument describes it.
struct SpecialParameter {
    std::string label; // up to 17 characters
    std::string unit;  // up to 5 characters
    int decimals = 0;
    float value = 0.0F;
    float min = 0.0F;
    float max = 0.0F;
};

// What one instrument type answers with. The table of all types is TypeProfiles().
struct TypeProfile {
    const char* key;  // the type's name on the simulator's command line
    const char* name; // as the instrument calls itself
    std::uint16_t typeCode;
    const char* programText; // up to 8 characters
    float programNumber;
    float programVersion;
    bool weighing;     // has a weight, signal, analogue output and levels
    bool operatorKeys; // tare, zero, gross and net commands
    bool levelEntry;   // levels written as floats at 40234 and 40236
    int normalSetupCount;
    int specialSetupOffset; // first special set-up register - first normal set-up register
    float options;          // enabled software options
    double capacity;
    int decimals;
    double weight; // on the scale at power-up
};

const std::vector<TypeProfile>& TypeProfiles();
// What the program information block of the type's application program says.
ProgramFacts ApplicationFacts(const TypeProfile& profile);
// The profile of a command-line name ("orv3", "zun3", "io", ...); nullptr for an unknown name.
const TypeProfile* FindProfile(std::string_view key);

// What every family has: the common live block, identification, program information, states,
// the start command, the scratch registers, the boot loader with the flash memory, and the
// default set-up key.
class StandardInstrument : public Instrument {
public:
    StandardInstrument(const TypeProfile& profile, int address);

    const TypeProfile& Profile() const { return profile_; }
    int Address() const { return address_; }
    std::uint32_t SerialNumber() const;

    void SetState(std::uint16_t value);
    std::uint16_t State() const;
    void SetStatus(std::uint16_t value);
    std::uint16_t Status() const;

    // The memory size (register 42995); the flash is filled anew with the instrument's programs.
    void SetMemorySize(int kb);
    int MemorySizeKb() const;
    Bytes Flash() const;
    // The erase commands taken, in order, with the instrument's time.
    std::vector<EraseRecord> Erases() const;
    // Under its boot loader (state 99) since the instrument's time StartedAtMs.
    bool InBootLoader() const;
    std::int64_t BootLoaderStartedAtMs() const;
    // How many default set-ups were made.
    int DefaultSetUps() const;

    // ---- The set-up groups and the remote set-up mode.
    int FirstNormalSetup() const;
    int FirstSpecialSetup() const;
    int FirstBatchSetup() const;
    int FirstStringSetup() const;
    // Replaces the special group: first special register = first normal + offset.
    void SetSpecialGroup(int offset, const std::vector<SpecialParameter>& parameters);
    // Replaces the batch group: count floats from firstReg, all 0 (count 0: no batch group).
    void SetBatchGroup(int firstReg, int count);
    // Replaces the string group: one text parameter of twelve characters in six registers each,
    // from firstReg, filled with zero bytes.
    void SetStringGroup(int firstReg, const std::vector<std::string>& strings);
    // String parameter slot as it stands in the registers, up to the first zero byte.
    std::string SetupString(int slot) const;
    // Announces another set-up version or number of normal parameters than the instrument
    // holds: an instrument of a generation the program must refuse.
    void AnnounceSetup(float version, int normalCount);
    // Takes the identification of a set-up file (register, value): type, program, serial number
    // and set-up groups as the file has them, kept over a default set-up. A batch or string group
    // of another place or size is made anew, empty.
    void LoadIdentification(const std::vector<std::pair<int, float>>& fields);
    // True when reg lies in one of the set-up groups.
    bool IsSetupRegister(int reg) const;
    // While set, a save (coil 102) is refused with this command error code; 0 lifts it.
    void RefuseSave(std::uint16_t code);
    // The outcome of the check of a restored set-up (coil 105): 0 takes it, any other code
    // refuses it with that command error (166: some parameters were set to their defaults).
    void SetCheckResult(std::uint16_t code);
    bool InRemoteSetup() const;
    // Remote set-up (coil 100) or remote restore (coil 101): the set-up written meanwhile is a
    // working copy that a save (102) keeps and an exit without saving (103) gives back.
    bool InSetupMode() const;

protected:
    std::uint16_t OnCommand(int coil, bool on) override;
    void OnRead(int reg, int count) override;
    std::uint16_t CheckWrite(int reg, int count, const std::uint16_t* values) override;
    void OnAdvance(std::int64_t elapsedMs) override;
    void OnWritten(int reg, int count) override;
    // A set-up parameter was written or the set-up was given back; the caller holds the lock.
    virtual void OnSetupChanged() {}
    // Fills the live registers after the common ones; the caller holds the lock.
    virtual void RefreshLive() {}
    // The set-up as delivered, after the default set-up key; the caller holds the lock.
    virtual void ResetSetUp();
    // The caller holds the lock.
    void PutSetupString(int slot, const std::string& text);

    std::uint16_t state_ = state::kNormal;
    std::uint16_t status_ = 0;
    // The enabled software options the identification announces.
    float options_ = 0.0F;

private:
    void WriteIdentification();
    void WriteDeliveredSetup(int address);
    bool HasDefaultSetUpRegister() const;
    void PutProgramInformation(int reg, int count);
    std::uint16_t SetupCommand(int coil);
    // The register ranges (first, count) of the set-up groups.
    std::vector<std::pair<int, int>> SetupRanges() const;
    std::vector<std::uint16_t> SetupRegisters() const;
    void RestoreSetupRegisters(const std::vector<std::uint16_t>& saved);

    const TypeProfile& profile_;
    int address_;
    std::uint32_t serial_;
    BootLoader bootLoader_;
    std::int64_t timeMs_ = 0;
    int defaultSetUps_ = 0;
    float announcedVersion_ = 0.0F;
    int announcedNormalCount_ = 0;
    int specialOffset_ = 0;
    std::vector<SpecialParameter> specials_;
    int firstBatch_ = 0;
    int batchCount_ = 0;
    int firstString_ = 0;
    int stringCount_ = 0;
    // The set-up as it was when remote set-up mode was entered: given back by an exit without
    // saving.
    std::vector<std::uint16_t> savedSetup_;
    std::uint16_t stateBeforeSetup_ = state::kNormal;
    std::uint16_t saveRefusal_ = 0;
    std::uint16_t checkResult_ = 0;
    // The identification of a set-up file, written over the instrument's own.
    std::vector<std::pair<int, float>> loadedIdentification_;
};

// The weighing families (ORV, ZUN, MIV, PEL).
class WeighingInstrument : public StandardInstrument {
public:
    WeighingInstrument(const TypeProfile& profile, int address);

    // The gross weight shown, before noise and swing.
    void SetWeight(double gross);
    // The gross weight the instrument measures at this moment.
    double Weight() const;
    void SetDecimals(int decimals);
    int Decimals() const;
    void SetCapacity(double capacity);
    void SetNetMode(bool on);
    bool NetMode() const;
    void SetTare(double tare);
    double Tare() const;
    // A weight in motion: tare and zero are refused as unstable.
    void SetMotion(bool on);
    // Noise of up to this many display digits either way, redrawn every 100 ms (0: none).
    void SetNoise(int digits);
    // A slow sine movement of the load, for demonstrations (amplitude 0: none).
    void SetSwing(double amplitude, int periodMs);
    // A load put on (or taken off) the scale: the weight swings from where it is to the load as
    // a damped oscillation that dies out within settleMs (instrument time, which passes as the
    // bus's clock does), and the motion bit is set until it has. Noise goes on meanwhile.
    void PutLoad(double gross, int settleMs);
    // The same at a time to come: atMs after the instrument started. Loads planned this way are
    // put on in the order of their times.
    void PlanLoad(std::int64_t atMs, double gross, int settleMs);
    // The load is still moving to where it was put.
    bool Settling() const;
    // Instrument time since the instrument started.
    std::int64_t TimeMs() const;
    void SetAnalogueVoltage(bool on);
    void SetLevel(int level, float value);
    float Level(int level) const;
    // Digital input 1 or 2 of the Diagnostics registers.
    void SetDigitalInput(int input, bool on);
    // How long the instrument takes to store a calibration point or set zero before it answers.
    void SetCalibrationDelay(int ms);
    bool ShuntConnected() const;
    // The calibration zero (the zero offset of the set-up), in weight units.
    double CalibrationZero() const;

protected:
    std::uint16_t OnCommand(int coil, bool on) override;
    void OnAdvance(std::int64_t elapsedMs) override;
    void RefreshLive() override;
    void ResetSetUp() override;
    std::uint16_t CheckWrite(int reg, int count, const std::uint16_t* values) override;
    void OnWritten(int reg, int count) override;
    void OnSetupChanged() override;

private:
    // Where a family keeps its calibration in the set-up (slot numbers).
    struct CalibrationSlots {
        int point1Value;
        int point2Value;
        int point1Signal;
        int point2Signal;
        int setZero;
        int zeroOffset;
    };
    const CalibrationSlots* Calibration() const;
    int SlotRegister(int slot) const { return FirstNormalSetup() + 2 * slot; }
    static bool Touches(int reg, int count, int first) {
        return reg <= first && reg + count > first;
    }
    double SignalNow() const;
    void PutDeliveredLevels();
    double GrossNow() const;
    double Digit() const;
    // The operator keys: 0 when done, else the refusal.
    std::uint16_t TakeTare();
    std::uint16_t SetZero();
    std::uint16_t SwitchToNet();
    void StartLoad(double gross, int settleMs);
    double SettlingOffset() const;
    bool InMotion() const;

    struct PlannedLoad {
        std::int64_t atMs;
        double gross;
        int settleMs;
    };

    double load_ = 0.0; // on the scale, before zero setting
    double zeroOffset_ = 0.0;
    double calibrationZero_ = 0.0; // the set-up's zero offset
    int calibrationDelayMs_ = 0;
    bool shunt_ = false;
    double tare_ = 0.0;
    double capacity_ = 0.0;
    int decimals_ = 0;
    bool netMode_ = false;
    bool motion_ = false;
    bool voltage_ = false;
    int noiseDigits_ = 2;
    int noiseSample_ = 0;
    double swingAmplitude_ = 0.0;
    int swingPeriodMs_ = 60'000;
    std::int64_t timeMs_ = 0;
    std::int64_t sinceNoiseMs_ = 0;
    // The swing of a load that was put on: its start, its first amplitude (the step from the
    // old load to the new) and how long it lasts.
    std::int64_t settleStartMs_ = 0;
    double settleStep_ = 0.0;
    int settleMs_ = 0;
    std::vector<PlannedLoad> plannedLoads_; // by time
    std::minstd_rand random_;
};

// The instrument of the type's profile at the address (the address sets the serial number and
// the instrument's own address parameter); nullptr for an unknown name.
std::shared_ptr<StandardInstrument> MakeInstrument(std::string_view key, int address);
// The same for a weighing type; nullptr when the type has no weight.
std::shared_ptr<WeighingInstrument> MakeWeighingInstrument(std::string_view key, int address);

struct DemoOptions {
    // The ORV 3 at address 1 waits for start (state 1) instead of running.
    bool orvWaitsForStart = false;
};
// ORV 3 at 1, ORV 5P at 2, MIV 3 at 3, ZUN 3 at 4, PEL 3 at 5 and an I/O module (HOLM 3) at 10,
// in normal state, the ORV 3's load slowly crossing its levels.
void AddDemoInstruments(Bus& bus, const DemoOptions& options = {});
std::unique_ptr<Bus> MakeDemoBus(const DemoOptions& options = {});

} // namespace pondix::sim
