#pragma once
// What the master tells a listener about the line: every frame it sends, the echo of it that an
// echoing adapter hands back, every reply (or the bytes of one) it receives, and how each
// transaction ended. With no listener set the master pays one pointer test per event.
#include "comm/modbus_framing.h"
#include "comm/serial_comm.h"

#include <cstddef>
#include <cstdint>

namespace pondix {

// How one attempt of a transaction ended, as the master judged it.
struct AttemptEnd {
    ModbusResult result = kModbusOk; // kModbusOk for an exception reply as well
    bool exceptionReply = false;
    // The receive timeout over the whole reply's length: the latest the reply's end may come.
    int replyLimitMs = 0;
    unsigned additionalTimeoutMs = 0; // the line's additional receive timeout
};

class TrafficListener {
public:
    virtual ~TrafficListener() = default;
    // The request as written, CRC included (only the bytes the line took on a short write).
    virtual void FrameSent(const std::uint8_t* bytes, std::size_t count) = 0;
    // The bytes read back from an echoing adapter before the reply.
    virtual void EchoReceived(const std::uint8_t* bytes, std::size_t count) = 0;
    // The bytes of one attempt's reply, however many arrived (never called for silence).
    virtual void FrameReceived(const std::uint8_t* bytes, std::size_t count) = 0;
    // Each attempt's end, after its reply (if any) has been told.
    virtual void AttemptEnded(const AttemptEnd& end) { (void)end; }
    // The transaction's outcome and how many attempts it ran, Retry rounds included.
    virtual void TransactionEnded(ModbusResult result, int attempts) = 0;
    // How the frames on the line are framed from now on: told when the listener is set and
    // whenever the port is opened.
    virtual void LineFraming(Framing framing) { (void)framing; }
};

} // namespace pondix
