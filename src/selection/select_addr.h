#pragma once
// The choice of one instrument by its address: a known instrument must answer there before its
// window is opened.
#include "instrument/instrument_types.h"
#include "platform/owner.h"

namespace pondix {

class CSerialComm;

class CSelectAddr {
public:
    int address = 1;
    // Of the instrument found at the address; never 0 after Identify succeeded.
    int typeIndex = kTypeUnknown;

    // Reads the type at the address with the wait cursor. False when the read failed (reported by
    // the read) or the type is unknown (reported with 10673).
    bool Identify(CSerialComm& comm, OwnerHandle owner);
};

} // namespace pondix
