#pragma once
// The check behind "Select instrument": a known instrument must answer at the chosen address
// before its window is opened.
#include "platform/owner.h"

namespace pondix {

class CSerialComm;

// The type index of the instrument at the address, read with the wait cursor; 0 when the read
// failed (reported by the read) or the type is unknown (reported with 10673).
int IdentifySelectedInstrument(CSerialComm& comm, int address, OwnerHandle owner);

} // namespace pondix
