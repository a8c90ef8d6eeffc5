#pragma once
// How the master's requests and the slaves' replies travel on the line. On a serial line, and
// through a serial device server, a frame is the slave address, the function and its data, and
// the CRC (RTU). Through a Modbus TCP gateway (mbtcp://) the same address, function and data
// follow the MBAP header instead: a transaction id that the reply repeats, protocol 0, the
// number of bytes that follow the length field, and the unit id, which is the slave address;
// there is no CRC, and no silence is kept between frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

enum class Framing { kRtu, kMbap };

// The framing the port name asks for: MBAP for a Modbus TCP gateway, RTU for anything else.
Framing FramingOfPort(const std::string& portName);

// The MBAP header: transaction id (2 bytes), protocol (2), length (2), then the unit id.
inline constexpr std::size_t kMbapLengthFieldEnd = 6;
inline constexpr std::uint16_t kMbapProtocol = 0;
// A gateway's own exception codes: it has no way to the slave, or the slave did not answer it.
inline constexpr std::uint8_t kGatewayPathUnavailable = 0x0A;
inline constexpr std::uint8_t kGatewayTargetNoResponse = 0x0B;

// Bytes on the line before the slave address (the MBAP header without its unit id).
std::size_t AddressOffset(Framing framing);
// Bytes on the line after the function's data (the CRC of RTU).
std::size_t TrailerLength(Framing framing);

// The frame on the line for request (slave address, function, data): with the CRC appended, or
// behind an MBAP header with the transaction id.
std::vector<std::uint8_t> FrameRequest(Framing framing, const std::uint8_t* request,
                                       std::size_t length, std::uint16_t transactionId);

// The parts of an MBAP header.
std::uint16_t MbapTransactionId(const std::uint8_t* frame);
std::uint16_t MbapProtocol(const std::uint8_t* frame);
std::uint16_t MbapLength(const std::uint8_t* frame);

// True when the reply's MBAP header belongs to the request frame sent: the same transaction id,
// protocol 0, and a length that counts exactly the received bytes after it.
bool MbapReplyHeaderMatches(const std::uint8_t* request, const std::uint8_t* reply,
                            std::size_t received);

// True for an exception code that a gateway gives in place of the slave's answer.
constexpr bool IsGatewayException(std::uint8_t code) {
    return code == kGatewayPathUnavailable || code == kGatewayTargetNoResponse;
}

} // namespace pondix
