#pragma once
// What one poll of an instrument window shows. Each window reads one block of holding registers
// from the start of the live block per tick; everything the window then displays and enables
// follows from that read alone (and from the few counters the window keeps between ticks), so the
// tick is worked out here without any window, and the windows only put the result into their
// controls.
#include "instrument/instrument_types.h"
#include "instrument/live_block.h"
#include "instrument/registers.h"

#include <cstdint>
#include <string>

namespace pondix {

// The poll period of an instrument window.
inline constexpr int kLivePollMs = 200;
// The program text is read on the first operable tick and then on every eleventh one.
inline constexpr int kProgramRefreshTicks = 10;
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
