#pragma once
// Where a set-up entry puts what the user entered: the instrument's register over the line, or,
// for a set-up file edited without the instrument, the slot of the file's model that stands for
// that register. The entries check what they take the same way for both.
#include "platform/owner.h"

#include <string>

namespace pondix {

class CSerialComm;
class CSetUpModel;

struct EntryTarget {
    CSerialComm& comm;
    int address = 0;
    // The model of a set-up file; nullptr for the instrument at address.
    CSetUpModel* fileModel = nullptr;

    // One float to the register (timeoutMs as for WriteFloatValue). True when it was taken; a
    // failed write has been reported.
    bool WriteFloat(int reg, float value, int timeoutMs, OwnerHandle owner) const;
    // A text to the register block of registerCount registers, blank-padded on the instrument.
    // True when it was taken; a failed write has been reported.
    bool WriteText(int reg, int registerCount, const std::string& text, OwnerHandle owner) const;
};

} // namespace pondix
