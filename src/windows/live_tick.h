#pragma once
// What one poll of an instrument window shows. Each window reads one block of holding registers
// from the start of the live block per tick; everything the window then displays and enables
// follows from that read alone (and from the few counters the window keeps between ticks), so the
// tick is worked out here without any window, and the windows only put the result into their
// controls.
#include "instrument/instrument_types.h"
#include "instrument/registers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

// The poll period of an instrument window.
inline constexpr int kLivePollMs = 200;
// The program text is read on the first operable tick and then on every eleventh one.
inline constexpr int kProgramRefreshTicks = 10;
// The state field while nothing is known of the state.
inline constexpr const char* kNoStateText = "------------";

// One read of the live block.
struct LiveBlock {
    bool readOk = false;
    std::vector<std::uint16_t> registers; // from the start of the live block

    // The register's value; 0 for a register the block does not hold.
    std::uint16_t At(int reg) const;
    bool Bit(int reg, int bit) const { return (At(reg) >> bit & 1U) != 0; }
};

// Reads count registers of the live block as every poll does: 2 retries, standard timeout, not
// interactive, nothing reported.
LiveBlock ReadLiveBlock(CSerialComm& comm, int address, int count);

// What a tick makes of the instrument at the address.
enum class LiveCondition {
    CommunicationError, // no usable answer
    WrongFamily,        // answers, but is not of the window's family
    Inoperable,         // answers, but cannot be operated (starting up, fatal error, boot, ...)
    Operable,
};

// How a family's window judges the block.
struct LiveFamilyRule {
    Family family;
    int wrongFamilyTextId; // the status text when another instrument answers
    // Status 19 (calibration resistor connected) leaves the weights valid for the transmitters;
    // for the others every status but 0 hides them.
    bool calibrationResistorKeepsWeights;
};
inline constexpr LiveFamilyRule kOrvRule{Family::Orv, 10670, true};
inline constexpr LiveFamilyRule kZunRule{Family::Zun, 10669, true};
inline constexpr LiveFamilyRule kMivRule{Family::Miv, 10671, false};

struct LiveStatus {
    LiveCondition condition = LiveCondition::CommunicationError;
    bool weightsValid = false;
    std::string stateText;
    std::string statusText;

    bool Operable() const { return condition == LiveCondition::Operable; }
};

// States 0, 7 and 99, and state 2 with a memory or watchdog error (status 96-99), cannot be
// operated.
bool IsInoperable(std::uint16_t state, std::uint16_t status);

LiveStatus ClassifyLiveBlock(const LiveBlock& block, const LiveFamilyRule& rule);

// A scaled value with its own number of decimals, or "EEEEEE" for decimals above 6.
std::string ScaledText(std::uint16_t high, std::uint16_t low, std::uint16_t decimals);
// The scaled value at first, first + 1 (integer) and first + 2 (decimals) of the block.
std::string ScaledText(const LiveBlock& block, int first);

// A counter that lets a slow read happen on the first tick and then on every (period + 1)th.
struct RefreshStep {
    bool refresh = false;
    int nextCountdown = 0;
};
RefreshStep StepRefreshCountdown(int countdown, int period);

// What becomes of the program text this tick.
enum class ProgramTextStep {
    Keep,  // the text of an earlier tick stays
    Read,  // read it from the instrument now (ReadProgramText, not interactive)
    Blank, // "------"
};

// The part of the tick the ORV and ZUN windows share.
struct TransmitterTick {
    std::string stateText;
    std::string statusText;
    std::string inputSignal;
    std::string analogueOutput;
    std::string analogueUnit; // "mA", "V", or empty while unknown
    std::string relay1;
    std::string relay2;
    std::string level1;
    std::string level2;
    std::string serialNumber;
    ProgramTextStep program = ProgramTextStep::Blank;
    // Set-up, start, level entry, backup and restore.
    bool buttonsEnabled = false;
    int nextCountdown = 0;
    LiveCondition condition = LiveCondition::CommunicationError;
};

struct OrvTick : TransmitterTick {
    std::string weight;
};
// One tick of the ORV window (type index 1 or 11).
OrvTick OrvLiveTick(const LiveBlock& block, int programCountdown);

struct ZunTick : TransmitterTick {
    std::string displayedWeight; // the weight of the instrument's gross/net mode
    std::string grossNetLabel;   // "GROSS", "NET", or empty while the weights are invalid
    std::string grossWeight;
    std::string netWeight;
    bool keysEnabled = false; // TARE, GRNET and ZERO
    bool grossShown = true;   // GRNET sends net (10) while set, gross (9) otherwise
};
// One tick of the ZUN window (type index 10). grossShown is the flag of the previous tick; it
// stays while the weights are invalid.
ZunTick ZunLiveTick(const LiveBlock& block, int programCountdown, bool grossShown);

// The operator key commands of the weighing instruments.
inline constexpr int kTareCommand = 7;
inline constexpr int kZeroCommand = 8;
inline constexpr int kGrossCommand = 9;
inline constexpr int kNetCommand = 10;
// GRNET switches to the other mode.
inline int GrossNetCommand(bool grossShown) {
    return grossShown ? kNetCommand : kGrossCommand;
}

} // namespace pondix
