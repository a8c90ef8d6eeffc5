/*
 * Searches the line by asking each address of the range for its type register, one address per
 * call. The procedure dialog drives it through `Step`, which returns `Next` with the tick pause
 * while addresses remain. `Tick` marks each answering address selected in its own records and
 * counts it. The caller reads these records when the run ends.
 */
#include "selection/instrument_search.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"

#include <cstdint>
#include <string>

namespace pondix {
namespace {

// Address 1, where a lone instrument usually sits, is asked hard; every other address gets a
// single attempt, so that a search over a mostly empty line stays short.
constexpr int kFirstAddressRetries = 6;
constexpr int kOtherAddressRetries = 0;

} // namespace

CInstrumentSearch::CInstrumentSearch(CSerialComm& comm, int first, int last, SearchTimeout timeout)
    : comm_(comm), timeout_(timeout) {
    // When the range is rejected, `first_` and `last_` keep their defaults (the whole line), and
    // the cursors start from them.
    if (first >= kFirstAddress && last <= kLastAddress && first <= last) {
        first_ = first;
        last_ = last;
    }
    address_ = first_;
    lastAsked_ = first_;
}

std::string CInstrumentSearch::Caption() const {
    return "Instrument search";
}

std::string CInstrumentSearch::Message() const {
    return "Searching for connected instruments, please wait !";
}

std::vector<ProcedureField> CInstrumentSearch::Fields() const {
    return {{"Searching for instrument address:", kSearchAddressFieldId},
            {"Number of found instruments:", kSearchFoundFieldId}};
}

std::vector<std::string> CInstrumentSearch::FieldTexts() const {
    return {std::to_string(lastAsked_), std::to_string(numberFound_)};
}

StepResult CInstrumentSearch::Step() {
    if (Done())
        return StepResult::Finished();
    return Tick() ? StepResult::Next(kSearchTickMs) : StepResult::Finished();
}

bool CInstrumentSearch::Tick() {
    if (Done())
        return false;
    // This is stored before the exchange, so the address field shows the address being asked, not
    // the next one.
    lastAsked_ = address_;
    const int retries = address_ == kFirstAddress ? kFirstAddressRetries : kOtherAddressRetries;
    std::uint16_t typeCode = 0;
    // Quick waits only the short poll timeout without reporting; Standard polls with the normal
    // receive timeout.
    const Exchange how = timeout_ == SearchTimeout::Quick
                             ? Exchange::Silent(retries, comm_.PollTimeout())
                             : Exchange::Poll(retries);
    const ModbusResult result = comm_.ReadRegisters(address_, reg::kType, 1, how, &typeCode);
    if (result == kModbusOk) {
        // Records are indexed directly by address, so only the entries inside the range can
        // change.
        records_[static_cast<std::size_t>(address_)].selected = 1;
        ++numberFound_;
    }
    ++address_;
    return !Done();
}

} // namespace pondix
