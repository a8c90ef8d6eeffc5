#pragma once
// The line search: every address from 1 to 247 is asked once, in ascending order, one address per
// tick of the search window's timer, and the addresses that answer are marked selected. No message
// is ever shown: an address that does not answer is simply not found.
#include "instrument/instr_to_view_record.h"

namespace pondix {

class CSerialComm;

class CInstrumentSearch {
public:
    explicit CInstrumentSearch(CSerialComm& comm);

    // Asks the current address and moves on to the next; false once every address was asked.
    bool Tick();
    bool Done() const { return address_ > kLastAddress; }

    // The address the next tick asks (1 to 248; 248 once done).
    int Address() const { return address_; }
    int NumberFound() const { return numberFound_; }
    // Selected flags mark the addresses that answered so far.
    const InstrRecords& Records() const { return records_; }

private:
    CSerialComm& comm_;
    InstrRecords records_{};
    int numberFound_ = 0;
    int address_ = kFirstAddress;
};

} // namespace pondix
