#pragma once
// What the simulator knows of each instrument type as data: the program facts of its application
// and boot loader, and the set-up a type is delivered with (values, the number of texts a choice
// has, the ranges the instrument checks, the special parameters).
#include "sim/families.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pondix::sim {

inline constexpr std::uint16_t kOrv3TypeCode = 2001;
inline constexpr std::uint16_t kOrv5PTypeCode = 5003;
inline constexpr std::uint16_t kZun3TypeCode = 2004;

inline constexpr float kSetupVersion = 1.0F;
inline constexpr float kSetupDataVersion = 3.0F;

// The ORV's level values in its normal set-up, which the level entry writes too.
inline constexpr int kOrvLevel1ValueSlot = 1;
inline constexpr int kOrvLevel2ValueSlot = 5;

// One normal parameter as delivered; for a choice the number of texts it chooses from (the
// instrument refuses other numbers with 106).
struct SetupDefault {
    float value;
    int choices; // 0: a number
};
// A number parameter the instrument checks: slot, lowest and highest value.
struct SetupRange {
    int slot;
    float min;
    float max;
};
// How a family's delivered set-up is laid out.
struct DeliveredSetup {
    std::span<const SetupDefault> values;
    std::span<const SetupRange> ranges;
    int addressSlot;
    int capacitySlot;
    int rangeHighSlot;
    int resolutionSlot;
};

bool IsOrvType(std::uint16_t typeCode);
// The delivered set-up of a type, or nullptr where every normal parameter starts at 0.
const DeliveredSetup* DeliveredSetupOf(std::uint16_t typeCode);
// The special parameters a type is delivered with, or nullptr for none.
const std::vector<SpecialParameter>* DeliveredSpecialsOf(std::uint16_t typeCode);
// Whether the type's firmware takes the default set-up key at its own register.
bool TakesOwnDefaultSetUpKey(std::uint16_t typeCode);
ProgramFacts BootLoaderFacts(const TypeProfile& profile);

} // namespace pondix::sim
