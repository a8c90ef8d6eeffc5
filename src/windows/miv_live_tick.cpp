/*
 * Turns what was read from a MIV into what its window, information dialog and levels dialog show.
 * It also holds the reads behind those ticks and the set-up state check. Each tick function starts
 * from the memory it is given and returns the updated memory inside the tick for the caller to
 * keep. A countdown in that memory decides when the slow reads, passed in as functions, are
 * actually called. Losing operability resets that memory, so the next operable tick refreshes at
 * once.
 */
#include "windows/miv_live_tick.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_types.h"
#include "instrument/read_text.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pondix {
namespace {

constexpr int kGrossText = 300;
constexpr int kNetText = 301;
constexpr int kZeroText = 302;
constexpr int kMotionText = 303;
constexpr int kIoBusFaultyText = 10220;
constexpr int kSetUpWrongStateText = 10330;
constexpr int kBatchSetUpWrongStateText = 10661;

// Only these six ASCII characters count as white space, so a byte outside ASCII is never stripped,
// whatever the locale.
bool IsTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The state is compared as an int against each listed state.
bool OneOf(std::uint16_t state, std::initializer_list<int> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

// Only trailing white space goes: "TANK 2 \r\n" becomes "TANK 2", leading spaces stay, and a name
// of white space only becomes an empty string, not kNotRead.
std::string MivNameText(const TextRead& read) {
    if (!read.ok)
        return kNotRead;
    std::string name = read.text;
    while (!name.empty() && IsTrailingSpace(name.back()))
        name.pop_back();
    return name;
}

bool BatchingOptionEnabled(const FloatRead& read) {
    if (!read.ok || !std::isfinite(read.value))
        return false;
    // The whole part may lie far beyond any integer type; its lowest bit is its remainder by 2.
    return std::fmod(std::trunc(static_cast<double>(read.value)), 2.0) != 0.0;
}

TextRead ReadMivName(CSerialComm& comm, int address) {
    TextRead read;
    read.ok = ReadText(comm, address, reg::miv::kName, reg::miv::kNameRegisters, false, kNoOwner,
                       read.text);
    return read;
}

FloatRead ReadMivOptions(CSerialComm& comm, int address) {
    FloatRead read;
    // One float is read, and the read counts as good only when the result is kModbusOk.
    read.ok =
        comm.ReadFloats(address, reg::miv::kOptions, 1, Exchange::Poll(), &read.value) == kModbusOk;
    return read;
}

// Both reads are always made: a failed name read does not skip the options, and each keeps its own
// ok flag.
MivSlowRead ReadMivSlow(CSerialComm& comm, int address) {
    MivSlowRead read;
    read.name = ReadMivName(comm, address);
    read.options = ReadMivOptions(comm, address);
    return read;
}

MivTick MivLiveTick(const LiveBlock& block, const MivWindowMemory& memory,
                    const std::function<MivSlowRead()>& slowRead) {
    const LiveStatus status = ClassifyLiveBlock(block, kMivRule);
    MivTick tick;
    // Starting from a copy lets every field this tick leaves alone carry over unchanged.
    tick.memory = memory;
    tick.condition = status.condition;
    tick.stateText = status.stateText;
    tick.statusText = status.statusText;
    MivWindowMemory& kept = tick.memory;
    // Only these two conditions clear the message; other conditions that are not operable keep the
    // last one.
    if (status.condition == LiveCondition::CommunicationError ||
        status.condition == LiveCondition::WrongFamily)
        kept.message.clear();

    if (status.weightsValid) {
        tick.grossWeight = ScaledText(block, reg::kGross);
        tick.netWeight = ScaledText(block, reg::kNet);
        const DisplayedWeight displayed = DisplayedWeightOf(block);
        tick.displayedWeight = displayed.text;
        tick.grossNetLabel = LoadString(displayed.net ? kNetText : kGrossText);
        // grossMode changes only on ticks with valid weights; otherwise GRNET keeps the last mode
        // seen.
        kept.grossMode = !displayed.net;
        // An instrument at zero shows ZERO even while the weight moves.
        if (block.Bit(reg::kWeightBits, reg::miv::kZeroBit))
            tick.motionZeroLabel = LoadString(kZeroText);
        else if (block.Bit(reg::kWeightBits, reg::miv::kMotionBit))
            tick.motionZeroLabel = LoadString(kMotionText);
        tick.keysEnabled = true;
    } else {
        tick.displayedWeight = kNotRead;
        tick.grossWeight = kNotRead;
        tick.netWeight = kNotRead;
        tick.keysEnabled = false;
    }

    // Weights can be valid here while the instrument is not operable, so the keys may be enabled
    // while the buttons are not. Zeroing the countdown makes the first operable tick afterwards
    // read the name at once.
    if (!status.Operable()) {
        kept.name = kNotRead;
        kept.nameCountdown = 0;
        tick.buttonsEnabled = false;
        tick.batchingEnabled = false;
        tick.nextPollMs = kMivIdlePollMs;
        return tick;
    }

    const RefreshStep step = StepRefreshCountdown(kept.nameCountdown, kMivNameRefreshTicks);
    kept.nameCountdown = step.nextCountdown;
    // The I/O bus message is re-evaluated only together with the slow read, so a change of that
    // bit shows at the next refresh, not on this tick.
    if (step.refresh) {
        const MivSlowRead read = slowRead();
        kept.name = MivNameText(read.name);
        kept.batchingOption = BatchingOptionEnabled(read.options);
        kept.message = block.Bit(reg::kOutputBits, reg::miv::kIoBusFaultyBit)
                           ? LoadString(kIoBusFaultyText)
                           : std::string();
    }
    tick.buttonsEnabled = true;
    tick.batchingEnabled = kept.batchingOption;
    tick.nextPollMs = kLivePollMs;
    return tick;
}

// Unlike the window, the name is read on every operable tick and is not kept in memory; only the
// program text waits for its countdown.
MivInfoTick MivDispInfoTick(const LiveBlock& block, const MivInfoMemory& memory,
                            const std::function<std::string()>& readProgram,
                            const std::function<TextRead()>& readName) {
    const LiveStatus status = ClassifyLiveBlock(block, kMivRule);
    MivInfoTick tick;
    tick.memory = memory;
    tick.condition = status.condition;
    tick.grossWeight = status.weightsValid ? ScaledText(block, reg::kGross) : kNotRead;
    tick.inputSignal = status.weightsValid ? ScaledText(block, reg::kSignal) : kNotRead;
    // The program text and its countdown are reset, so the first operable tick afterwards reads
    // the program again.
    if (!status.Operable()) {
        tick.memory.programCountdown = 0;
        tick.memory.program = kNotRead;
        tick.name = kNotRead;
        tick.serialNumber = kNotRead;
        tick.renameEnabled = false;
        tick.nextPollMs = kMivIdlePollMs;
        return tick;
    }
    tick.serialNumber = SerialNumberText(block.At(reg::kSerialHigh), block.At(reg::kSerialLow));
    const RefreshStep step = StepRefreshCountdown(memory.programCountdown, kProgramRefreshTicks);
    tick.memory.programCountdown = step.nextCountdown;
    if (step.refresh)
        tick.memory.program = readProgram();
    tick.name = MivNameText(readName());
    tick.renameEnabled = true;
    tick.nextPollMs = kLivePollMs;
    return tick;
}

MivLevelsBlock ReadMivLevelsBlock(CSerialComm& comm, int address) {
    MivLevelsBlock block;
    auto read = [&](int first, int count, std::uint16_t* values) {
        return comm.ReadRegisters(address, first, count, Exchange::Poll(), values) == kModbusOk;
    };
    // The && stops at the first failed read and leaves the groups behind it unread; with readOk
    // false, MivLevelsLiveTick shows none of the values.
    block.readOk =
        read(reg::miv::kLevelsShown, reg::miv::kLevelsShownRegisters, block.levels.data()) &&
        read(reg::miv::kLevelStates, 1, &block.states) &&
        read(reg::miv::kSetpoint1, reg::miv::kSetpointRegisters, block.setpoints.data());
    return block;
}

MivLevelsTick MivLevelsLiveTick(const MivLevelsBlock& block) {
    MivLevelsTick tick;
    if (!block.readOk) {
        tick.levels.fill(kNotRead);
        tick.states.fill(kNotRead);
        tick.setpoint1 = kNotRead;
        tick.setpoint2 = kNotRead;
        tick.entryEnabled = false;
        tick.nextPollMs = kMivLevelsIdlePollMs;
        return tick;
    }
    for (std::size_t n = 0; n < kMivLevelCount; ++n) {
        // Each level takes three registers: level 2, for example, uses levels[3], levels[4] and
        // levels[5].
        const std::uint16_t* level = &block.levels[3 * n];
        tick.levels[n] = ScaledText(level[0], level[1], level[2]);
        // Bit n belongs to level n+1: states 0x0005 gives "1" for levels 1 and 3 and "0" for the
        // rest.
        tick.states[n] = (block.states >> n & 1U) != 0 ? "1" : "0";
    }
    const auto& sp = block.setpoints;
    // Setpoint 1 uses the first three setpoint registers and setpoint 2 the next three.
    tick.setpoint1 = ScaledText(sp[0], sp[1], sp[2]);
    tick.setpoint2 = ScaledText(sp[3], sp[4], sp[5]);
    tick.entryEnabled = true;
    tick.nextPollMs = kMivLevelsPollMs;
    return tick;
}

// Edit accepts every listed state except local set-up, Show accepts local set-up as well, and
// EditBatching refuses both set-up states. Any unlisted state is refused with that action's text.
int MivSetUpRefusal(MivSetUpAction action, std::uint16_t state) {
    switch (action) {
    case MivSetUpAction::Edit:
        return OneOf(state, {kStateWaitForStart, kStateNormal, kStateRemoteSetUp, kStateError,
                             kStateWarmingUp})
                   ? 0
                   : kSetUpWrongStateText;
    case MivSetUpAction::Show:
        return OneOf(state, {kStateWaitForStart, kStateNormal, kStateLocalSetUp, kStateRemoteSetUp,
                             kStateError, kStateWarmingUp})
                   ? 0
                   : kSetUpWrongStateText;
    case MivSetUpAction::EditBatching:
        return OneOf(state, {kStateWaitForStart, kStateNormal, kStateError, kStateWarmingUp})
                   ? 0
                   : kBatchSetUpWrongStateText;
    }
    // Reached only for an action value outside the three enumerators.
    return kSetUpWrongStateText;
}

} // namespace pondix
