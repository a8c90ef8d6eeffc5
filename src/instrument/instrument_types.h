#pragma once
// What the instruments' codes mean: type codes and their type index and name, states, status
// codes, command error codes, and the warning asked before a set-up is saved.
#include <cstdint>
#include <string>

namespace pondix {

// The program's number for an instrument type.
enum TypeIndexValue : int {
    kTypeUnknown = 0,
    kTypeOrv3 = 1,
    kTypePel3 = 2,
    kTypeMiv3 = 3,
    kTypeFirstIoModule = 4,
    kTypeLastIoModule = 9,
    kTypeZun3 = 10,
    kTypeOrv5P = 11,
    kTypeIndexCount = 12
};

enum class Family { None, Orv, Miv, Zun, Pel, IoModule };

int TypeIndex(std::uint16_t typeCode);
// The type code of a type index (the inverse of TypeIndex); 0 for an unknown index.
std::uint16_t TypeCode(int typeIndex);
std::string TypeName(int typeIndex);
Family FamilyOf(int typeIndex);

// Instrument states (the state register of the live block).
enum InstrumentState : int {
    kStateStartingUp = 0,
    kStateWaitForStart = 1,
    kStateNormal = 2,
    kStateLocalSetUp = 3,
    kStateRemoteSetUp = 4,
    kStateRemoteRestore = 5,
    kStateError = 6,
    kStateFatalError = 7,
    kStateTest = 8,
    kStateWarmingUp = 9,
    kStateBoot = 99
};

std::string StateText(std::uint16_t state);
std::string StatusText(std::uint16_t status);
std::string CommandErrorText(std::uint16_t code);
std::string SaveWarningText(int code);

} // namespace pondix
