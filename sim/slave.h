#pragma once
// The Modbus RTU slave side of an instrument: a request frame in, the reply frame out. Functions 3
// (read holding registers), 5 (write single coil), 6 (write single register) and 16 (write
// multiple registers) are served; every other function is answered with exception 01.
#include "sim/instrument.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pondix::sim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kBroadcastAddress = 0;

// The whole length (CRC included) of a request that starts with these bytes: 0 while too few
// bytes have arrived to tell, -1 for a function whose requests have no fixed layout.
int ExpectedRequestLength(const std::uint8_t* data, std::size_t available);

// Carries out a request frame on the instrument and returns its reply frame, CRC appended. The
// frame's CRC and slave address have been checked by the caller.
Bytes ServeRequest(Instrument& instrument, const std::uint8_t* frame, std::size_t length);

// address, function + 0x80, code, CRC.
Bytes ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code);

// Appends the CRC of the bytes already in the frame.
void AppendCrc(Bytes& frame);

} // namespace pondix::sim
