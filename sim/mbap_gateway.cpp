/*
 * Cuts a Modbus TCP byte stream into MBAP frames and answers each one through the simulated serial
 * bus. MbapFramer::Feed buffers bytes and splits off whole frames by their length field.
 * GatewayReply rebuilds the RTU frame from the unit id on, adds a CRC and hands it to Bus::Handle.
 * It then puts the slave's reply, without its CRC, behind the request's transaction id and
 * protocol with a fresh length.
 */
#include "sim/mbap_gateway.h"

#include "comm/modbus_crc.h"

namespace pondix::sim {

namespace {

constexpr std::size_t kHeaderLength = 7; // transaction id, protocol, length, unit id
constexpr std::size_t kLengthFieldEnd = 6;
constexpr std::size_t kShortestLength = 2;  // unit id and function
constexpr std::size_t kLongestLength = 254; // unit id and the longest RTU frame's PDU
constexpr std::size_t kCrcLength = 2;
constexpr std::uint8_t kBroadcast = 0;
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::uint8_t kTargetFailedToRespond = 0x0B;

std::size_t Word(const std::uint8_t* bytes) {
    return static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
}

// The reply frame: the request's transaction id and protocol, then the length of pdu.
Bytes WithHeader(const Bytes& request, const std::uint8_t* pdu, std::size_t length) {
    // Copies bytes 0-5 of the request and then overwrites the length at bytes 4-5.
    Bytes frame(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(kLengthFieldEnd));
    frame[4] = static_cast<std::uint8_t>(length >> 8);
    frame[5] = static_cast<std::uint8_t>(length & 0xFFU);
    frame.insert(frame.end(), pdu, pdu + length);
    return frame;
}

} // namespace

std::vector<Bytes> MbapFramer::Feed(const std::uint8_t* data, std::size_t count) {
    buffer_.insert(buffer_.end(), data, data + count);
    std::vector<Bytes> frames;
    while (buffer_.size() >= kHeaderLength) {
        // The length counts from the unit id, so a frame takes 6 + length bytes: a read of unit,
        // function, address and count (length 6) is 12 bytes.
        const std::size_t length = Word(buffer_.data() + 4);
        // A nonzero protocol or an impossible length means no header start can be found in what is
        // held, so the whole buffer is counted as dropped.
        if (Word(buffer_.data() + 2) != 0 || length < kShortestLength || length > kLongestLength) {
            dropped_ += buffer_.size();
            buffer_.clear();
            break;
        }
        const std::size_t total = kLengthFieldEnd + length;
        if (buffer_.size() < total)
            break;
        frames.emplace_back(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
    }
    return frames;
}

Reply GatewayReply(Bus& bus, const Bytes& request) {
    Reply answer;
    if (request.size() < kLengthFieldEnd + kShortestLength)
        return answer;
    // The unit id, the function and its data as the serial line carries them, with the CRC.
    Bytes rtu(request.begin() + static_cast<std::ptrdiff_t>(kLengthFieldEnd), request.end());
    rtu.resize(rtu.size() + kCrcLength);
    AppendModbusCrc(rtu.data(), rtu.size() - kCrcLength);
    const std::uint8_t unit = rtu[0];
    const Reply slave = bus.Handle(rtu);
    // A broadcast has already gone to the bus above; only the reply is withheld, as an empty
    // Reply.
    if (unit == kBroadcast)
        return answer;
    answer.delayMs = slave.delayMs;
    // Anything shorter than unit, function and CRC cannot have its CRC stripped, so it is treated
    // like silence.
    if (slave.Silent() || slave.bytes.size() < kCrcLength + kShortestLength ||
        !ModbusCrcMatches(slave.bytes.data(), slave.bytes.size())) {
        const std::uint8_t exception[] = {unit, static_cast<std::uint8_t>(rtu[1] | kExceptionBit),
                                          kTargetFailedToRespond};
        answer.bytes = WithHeader(request, exception, sizeof exception);
        return answer;
    }
    answer.bytes = WithHeader(request, slave.bytes.data(), slave.bytes.size() - kCrcLength);
    return answer;
}

} // namespace pondix::sim
