#pragma once
// The simulated bus behind a Modbus TCP gateway: requests come with the MBAP header (transaction
// id, protocol 0, length, unit id = slave address) and no CRC; the gateway passes each to its
// serial line as an RTU frame, and sends the slave's reply back behind the request's header. A
// slave that stays silent, or whose reply the gateway cannot take (a wrong CRC), is answered by
// the gateway itself with exception 0B (target device failed to respond); a broadcast (unit 0)
// gets no answer.
#include "sim/bus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pondix::sim {

// Cuts a TCP byte stream into MBAP frames by their length fields. A header that cannot begin a
// Modbus frame (another protocol, a length outside 2-254) drops what is held.
class MbapFramer {
public:
    std::vector<Bytes> Feed(const std::uint8_t* data, std::size_t count);
    std::uint64_t BytesDropped() const { return dropped_; }

private:
    Bytes buffer_;
    std::uint64_t dropped_ = 0;
};

// The gateway's answer to one MBAP request frame, with the slave's delay.
Reply GatewayReply(Bus& bus, const Bytes& request);

} // namespace pondix::sim
