/*
 * Turns one Modbus RTU request frame into its reply frame. ExpectedRequestLength gives the length
 * a request of function 3, 5, 6 or 16 must have, and ServeRequest checks the frame against that
 * length and each function's limits. It then passes the registers or coil on to the Instrument and
 * builds the normal reply or, through ExceptionReply, an exception reply; both end with AppendCrc.
 */
#include "sim/slave.h"

#include "comm/modbus_crc.h"

namespace pondix::sim {

namespace {
constexpr std::uint8_t kReadHolding = 3;
constexpr std::uint8_t kWriteCoil = 5;
constexpr std::uint8_t kWriteRegister = 6;
constexpr std::uint8_t kWriteRegisters = 16;
// 125 registers make 250 data bytes, which fit the reply's one-byte byte count.
constexpr int kMaxReadCount = 125;
// 123 registers make a request of 7 + 246 + 2 = 255 bytes.
constexpr int kMaxWriteCount = 123;

// High byte first: {0x01, 0x02} gives 0x0102.
int Word(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

void PushWord(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}
} // namespace

void AppendCrc(Bytes& frame) {
    const std::size_t size = frame.size();
    // The frame grows by the two CRC bytes first, and AppendModbusCrc is given only the size of
    // the bytes the CRC covers.
    frame.resize(size + 2);
    AppendModbusCrc(frame.data(), size);
}

Bytes ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    // The high bit marks the exception: function 3 is answered as 0x83.
    Bytes reply{address, static_cast<std::uint8_t>(function | 0x80), code};
    AppendCrc(reply);
    return reply;
}

int ExpectedRequestLength(const std::uint8_t* data, std::size_t available) {
    if (available < 2)
        return 0;
    switch (data[1]) {
    case kReadHolding:
    case kWriteCoil:
    case kWriteRegister:
        return 8;
    case kWriteRegisters:
        // Function 16's length is known only once byte 6, the byte count, has arrived. Address,
        // function, start, count and byte count take 7 bytes, then come the data and 2 CRC bytes,
        // so 4 data bytes give 13.
        return available < 7 ? 0 : 9 + data[6];
    default:
        return -1;
    }
}

Bytes ServeRequest(Instrument& instrument, const std::uint8_t* frame, std::size_t length) {
    const std::uint8_t address = frame[0];
    const std::uint8_t function = frame[1];
    // A frame shorter than 2 bytes, or a function 16 frame shorter than 7, gets 0 here and so
    // fails the length test below with exception 03.
    const int expected = ExpectedRequestLength(frame, length);
    if (expected < 0)
        return ExceptionReply(address, function, kIllegalFunction);
    // A request whose length does not fit its function carries no usable values.
    if (static_cast<std::size_t>(expected) != length)
        return ExceptionReply(address, function, kIllegalDataValue);

    const int start = Word(frame + 2);
    // start is the zero-based address on the wire: registers add kFirstRegister to it, while the
    // coil number is start + 1.
    const int reg = kFirstRegister + start;
    Bytes reply{address, function};
    std::uint8_t code = kNoException;
    switch (function) {
    case kReadHolding: {
        const int count = Word(frame + 4);
        if (count < 1 || count > kMaxReadCount)
            return ExceptionReply(address, function, kIllegalDataValue);
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        code = instrument.ReadHolding(reg, count, values.data());
        if (code != kNoException)
            break;
        // The reply is address, function, byte count and data: 3 registers give a byte count of 6
        // and 11 bytes with the CRC.
        reply.push_back(static_cast<std::uint8_t>(2 * count));
        for (const auto value : values)
            PushWord(reply, value);
        break;
    }
    case kWriteCoil: {
        const int value = Word(frame + 4);
        // Only 0xFF00 (on) and 0x0000 (off) are taken as coil values.
        if (value != 0xFF00 && value != 0x0000)
            return ExceptionReply(address, function, kIllegalDataValue);
        code = instrument.ForceCoil(start + 1, value == 0xFF00);
        // Write replies echo the request's first 6 bytes: address, function, start, and the value
        // or count.
        reply.assign(frame, frame + 6);
        break;
    }
    case kWriteRegister: {
        const auto value = static_cast<std::uint16_t>(Word(frame + 4));
        code = instrument.WriteHolding(reg, 1, &value);
        reply.assign(frame, frame + 6);
        break;
    }
    case kWriteRegisters: {
        const int count = Word(frame + 4);
        // The byte count must match the register count: a count of 2 needs frame[6] to be 4.
        if (count < 1 || count > kMaxWriteCount || frame[6] != 2 * count)
            return ExceptionReply(address, function, kIllegalDataValue);
        std::vector<std::uint16_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(static_cast<std::uint16_t>(Word(frame + 7 + 2 * i)));
        code = instrument.WriteHolding(reg, count, values.data());
        reply.assign(frame, frame + 6);
        break;
    }
    default:
        // Other functions got exception 01 above, because their expected length is -1.
        break;
    }
    // The instrument's refusal code replaces the reply built so far.
    if (code != kNoException)
        return ExceptionReply(address, function, code);
    AppendCrc(reply);
    return reply;
}

} // namespace pondix::sim
