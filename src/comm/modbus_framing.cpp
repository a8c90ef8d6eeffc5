/*
 * Builds the frame that a request travels in, either RTU with a CRC or behind an MBAP header. It
 * also checks that a reply's MBAP header answers the frame sent. The offset and trailer lengths
 * let the master find the slave address and the data under either framing.
 */
#include "comm/modbus_framing.h"

#include "comm/modbus_crc.h"
#include "platform/network_port.h"

namespace pondix {

namespace {

constexpr std::size_t kCrcLength = 2;

// MBAP header words are big-endian, both when read and when written.
std::uint16_t WordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

void PutWord(std::uint16_t value, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value & 0xFFU);
}

} // namespace

Framing FramingOfPort(const std::string& portName) {
    return IsModbusTcpPortName(portName) ? Framing::kMbap : Framing::kRtu;
}

std::size_t AddressOffset(Framing framing) {
    return framing == Framing::kMbap ? kMbapLengthFieldEnd : 0;
}

std::size_t TrailerLength(Framing framing) {
    return framing == Framing::kMbap ? 0 : kCrcLength;
}

std::vector<std::uint8_t> FrameRequest(Framing framing, const std::uint8_t* request,
                                       std::size_t length, std::uint16_t transactionId) {
    std::vector<std::uint8_t> frame;
    if (framing == Framing::kRtu) {
        frame.assign(request, request + length);
        frame.resize(length + kCrcLength);
        AppendModbusCrc(frame.data(), length);
        return frame;
    }
    // The length field counts the request itself, unit id included. A 6-byte read request gives a
    // 12-byte frame whose length field is 6. The transaction id is not used for RTU.
    frame.resize(kMbapLengthFieldEnd);
    PutWord(transactionId, frame.data());
    PutWord(kMbapProtocol, frame.data() + 2);
    PutWord(static_cast<std::uint16_t>(length), frame.data() + 4);
    frame.insert(frame.end(), request, request + length);
    return frame;
}

std::uint16_t MbapTransactionId(const std::uint8_t* frame) {
    return WordAt(frame);
}

std::uint16_t MbapProtocol(const std::uint8_t* frame) {
    return WordAt(frame + 2);
}

std::uint16_t MbapLength(const std::uint8_t* frame) {
    return WordAt(frame + 4);
}

bool MbapReplyHeaderMatches(const std::uint8_t* request, const std::uint8_t* reply,
                            std::size_t received) {
    // received is checked first, so the header is read only once six bytes have arrived. For
    // example, 11 bytes received need a length field of 5.
    return received >= kMbapLengthFieldEnd &&
           MbapTransactionId(reply) == MbapTransactionId(request) &&
           MbapProtocol(reply) == kMbapProtocol &&
           MbapLength(reply) == received - kMbapLengthFieldEnd;
}

} // namespace pondix
