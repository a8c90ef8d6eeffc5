#pragma once
// A text block of an instrument: two characters per register, read through the Modbus master.
#include "platform/owner.h"

#include <string>

namespace pondix {

// An instrument text without the blanks (and zero bytes) that pad it to its registers.
std::string WithoutTrailingBlanks(std::string text);

class CSerialComm;

inline constexpr int kMaxTextRegisters = 100;

// Reads count registers (at most 100) from firstRegister with 3 retries and the standard timeout.
// On success text holds the characters up to the first zero byte. A count above 100 sends nothing
// and leaves text as it was; a failed read empties it and, when interactive, reports the failure.
bool ReadText(CSerialComm& comm, int slave, int firstRegister, int count, bool interactive,
              OwnerHandle owner, std::string& text);

} // namespace pondix
