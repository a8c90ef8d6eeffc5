#pragma once
// The line search: every address of its range (1 to 247 unless the user narrowed it) is asked
// once, in ascending order, one address per tick of the search window's timer, and the addresses
// that answer are marked selected. No message
// is ever shown: an address that does not answer is simply not found. It runs as a procedure:
// Stop keeps what was found so far, Cancel throws it away.
#include "instrument/instr_to_view_record.h"
#include "procedure/procedure.h"

namespace pondix {

class CSerialComm;

// The pause between two addresses, in which the window serves the user (Stop, Cancel).
inline constexpr int kSearchTickMs = 20;
// The search window's fields.
inline constexpr int kSearchAddressFieldId = 1158;
inline constexpr int kSearchFoundFieldId = 1010;

// How long each address is waited for: the standard receive timeout (which slow instruments may
// need), or the main list's short polling timeout, which makes a search of an empty line about
// ten times quicker.
enum class SearchTimeout { Standard, Quick };

class CInstrumentSearch : public CProcedure {
public:
    // A range outside 1-247 or upside down is taken as the whole line.
    explicit CInstrumentSearch(CSerialComm& comm, int first = kFirstAddress,
                               int last = kLastAddress,
                               SearchTimeout timeout = SearchTimeout::Standard);

    std::string Caption() const override;
    std::string Message() const override;
    std::vector<ProcedureField> Fields() const override;
    // The address asked last (the first one before the search starts) and the number found.
    std::vector<std::string> FieldTexts() const override;
    bool CanStop() const override { return true; }
    bool CanCancel() const override { return true; }
    int FirstDelayMs() const override { return kSearchTickMs; }
    StepResult Step() override;

    // Asks the current address and moves on to the next; false once every address was asked.
    bool Tick();
    bool Done() const { return address_ > last_; }

    int First() const { return first_; }
    int Last() const { return last_; }
    // The address the next tick asks (one past the range once done).
    int Address() const { return address_; }
    int NumberFound() const { return numberFound_; }
    // Selected flags mark the addresses that answered so far.
    const InstrRecords& Records() const { return records_; }

private:
    CSerialComm& comm_;
    int first_ = kFirstAddress;
    int last_ = kLastAddress;
    InstrRecords records_{};
    int numberFound_ = 0;
    int address_ = kFirstAddress;
    int lastAsked_ = kFirstAddress;
    SearchTimeout timeout_ = SearchTimeout::Standard;
};

} // namespace pondix
