#include "selection/instrument_search.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"

#include <cstdint>

namespace pondix {
namespace {

// Address 1, where a lone instrument usually sits, is asked hard; every other address gets a
// single attempt, so that a search over a mostly empty line stays short.
constexpr int kFirstAddressRetries = 6;
constexpr int kOtherAddressRetries = 0;

} // namespace

CInstrumentSearch::CInstrumentSearch(CSerialComm& comm) : comm_(comm) {}

bool CInstrumentSearch::Tick() {
    if (Done())
        return false;
    const int retries = address_ == kFirstAddress ? kFirstAddressRetries : kOtherAddressRetries;
    std::uint16_t typeCode = 0;
    const ModbusResult result =
        comm_.ReadRegisters(address_, reg::kType, 1, Exchange::Poll(retries), &typeCode);
    if (result == kModbusOk) {
        records_[static_cast<std::size_t>(address_)].selected = 1;
        ++numberFound_;
    }
    ++address_;
    return !Done();
}

} // namespace pondix
