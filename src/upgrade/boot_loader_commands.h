#pragma once
// The writes that drive an instrument's boot loader: its key areas and programming area, and the
// erase command.
#include "platform/owner.h"

#include <cstdint>
#include <vector>

namespace pondix {

class CSerialComm;

// Writes the words from the first register with the standard timeout, interactively. A failure
// is reported: with reportCommandErrors a refusal is explained by the instrument's command
// error; otherwise as any failed exchange. True on success.
bool WriteBootRegisters(CSerialComm& comm, int address, int firstRegister,
                        const std::vector<std::uint16_t>& words, int retries,
                        bool reportCommandErrors, OwnerHandle owner);

// The erase command: the three key words and the code, 2 retries, 1000 ms timeout. A failure is
// reported. True on success.
bool EraseCommand(CSerialComm& comm, int address, const std::vector<std::uint16_t>& eraseKey,
                  std::uint16_t code, OwnerHandle owner);

} // namespace pondix
