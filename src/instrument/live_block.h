#pragma once
// The live block (reg::kLiveBlock on), as every reader of it sees it: one read of it, how a family
// judges it (communication error, another family, inoperable, operable), its scaled values and the
// weight the instrument displays. The main list, the instrument windows and pondix-cli log all
// read it through these.
#include "instrument/instrument_types.h"
#include "instrument/registers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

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

// The weight the instrument displays: the net weight while it is in net mode (bit reg::kNetModeBit
// of reg::kWeightBits), the gross weight otherwise.
struct DisplayedWeight {
    bool net = false;
    bool valid = false; // false for decimals above 6
    // The scaled value with its own number of decimals, right-aligned in at least width
    // characters; "EEEEEE" when it is not valid.
    std::string text;
};
DisplayedWeight DisplayedWeightOf(const LiveBlock& block, int width = 0);

} // namespace pondix
