#pragma once
// What one poll of the MIV window, of its information dialog and of its levels dialog shows. Like
// the transmitter windows, each tick is worked out here from what was read; the few reads a MIV
// tick makes beyond its block (name, options, program text) are handed in as functions, which the
// tick calls only on the ticks that need them.
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "windows/live_tick.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace pondix {

class CSerialComm;

// How much of the live block the window and the information dialog read.
inline constexpr int kMivBlockCount = 17;
inline constexpr int kMivInfoBlockCount = 30;
// While the instrument does not answer or cannot be operated, the window and the information
// dialog poll once a second.
inline constexpr int kMivIdlePollMs = 1000;
// The levels dialog polls faster, and slows down only while its reads fail.
inline constexpr int kMivLevelsPollMs = 100;
inline constexpr int kMivLevelsIdlePollMs = 500;
// The window reads the name, the options and the I/O bus flag on the first operable tick and
// then on every sixth.
inline constexpr int kMivNameRefreshTicks = 5;
inline constexpr int kMivLevelCount = reg::miv::kLevelCount;

// Where level n (1-8) is written.
inline constexpr int MivLevelEntryRegister(int level) {
    return reg::miv::kLevelEntry + 2 * (level - 1);
}

struct TextRead {
    bool ok = false;
    std::string text;
};
struct FloatRead {
    bool ok = false;
    float value = 0.0F;
};

// The instrument's name as the windows show it: without trailing white space, "------" when the
// read failed.
std::string MivNameText(const TextRead& read);
// Bit 0 of the whole part of the options float; off when the read failed or the value is not a
// finite number.
bool BatchingOptionEnabled(const FloatRead& read);

// The reads themselves, not interactive and silent: the name registers and the
// options float of the register map (2 retries).
TextRead ReadMivName(CSerialComm& comm, int address);
FloatRead ReadMivOptions(CSerialComm& comm, int address);

// ---- The window (CMivInstrument)

// What the window keeps from one tick to the next.
struct MivWindowMemory {
    int nameCountdown = 0; // 0: the next operable tick reads the name and the options
    bool grossMode = true; // GRNET sends net (10) while set, gross (9) otherwise
    bool batchingOption = false;
    std::string name = kNotRead;
    std::string message; // "WARNING!   I/O-bus faulty." or empty
};

// The reads of the slow refresh.
struct MivSlowRead {
    TextRead name;
    FloatRead options;
};
// The name, then the options.
MivSlowRead ReadMivSlow(CSerialComm& comm, int address);

struct MivTick {
    MivWindowMemory memory; // what the window shows of it (name, message) and keeps
    LiveCondition condition = LiveCondition::CommunicationError;
    std::string stateText;
    std::string statusText;
    std::string displayedWeight; // the weight of the instrument's gross/net mode
    std::string grossNetLabel;   // "GROSS", "NET", or empty while the weights are invalid
    std::string motionZeroLabel; // "ZERO", "MOTION" or empty
    std::string grossWeight;
    std::string netWeight;
    bool keysEnabled = false;     // TARE, GRNET and ZERO
    bool buttonsEnabled = false;  // set-up, levels, information, start, backup and restore
    bool batchingEnabled = false; // "Edit &Batching Set-up"
    int nextPollMs = kMivIdlePollMs;
};

// One tick of the window over its 17-register block. slowRead is called only on the operable
// ticks whose countdown has run out.
MivTick MivLiveTick(const LiveBlock& block, const MivWindowMemory& memory,
                    const std::function<MivSlowRead()>& slowRead);

// ---- The information dialog (CMivDispInfo)

struct MivInfoMemory {
    int programCountdown = 0; // 0: the next operable tick reads the program text
    std::string program = kNotRead;
};

struct MivInfoTick {
    MivInfoMemory memory; // the program text shown, and the countdown
    LiveCondition condition = LiveCondition::CommunicationError;
    std::string name;
    std::string serialNumber;
    std::string grossWeight;
    std::string inputSignal;
    bool renameEnabled = false;
    int nextPollMs = kMivIdlePollMs;
};

// One tick of the information dialog over its 30-register block. On an operable tick the name
// is read every time and the program text when its countdown has run out.
MivInfoTick MivDispInfoTick(const LiveBlock& block, const MivInfoMemory& memory,
                            const std::function<std::string()>& readProgram,
                            const std::function<TextRead()>& readName);

// ---- The levels dialog (CMivLevels)

// The levels dialog's three reads: the shown level values, the level states and the setpoints.
struct MivLevelsBlock {
    bool readOk = false;
    std::array<std::uint16_t, reg::miv::kLevelsShownRegisters> levels{};
    std::uint16_t states = 0;
    std::array<std::uint16_t, reg::miv::kSetpointRegisters> setpoints{};
};
// Reads them in that order, each with 2 retries and silent; a failure skips the reads behind it.
MivLevelsBlock ReadMivLevelsBlock(CSerialComm& comm, int address);

struct MivLevelsTick {
    std::array<std::string, kMivLevelCount> levels;
    std::array<std::string, kMivLevelCount> states; // "1" active, "0" not
    std::string setpoint1;
    std::string setpoint2;
    bool entryEnabled = false; // the eight ">>"
    int nextPollMs = kMivLevelsIdlePollMs;
};
MivLevelsTick MivLevelsLiveTick(const MivLevelsBlock& block);

// ---- The set-up buttons

enum class MivSetUpAction { Edit, Show, EditBatching };
// Whether the instrument's state lets the set-up sheet open for the action: 0 when it does,
// otherwise the text that refuses it (10330 for the set-up, 10661 for the batching set-up).
int MivSetUpRefusal(MivSetUpAction action, std::uint16_t state);

} // namespace pondix
