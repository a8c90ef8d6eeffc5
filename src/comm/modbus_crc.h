#pragma once
// The Modbus CRC-16 (initial value 0xFFFF, reflected polynomial 0xA001), sent low byte first.
#include <cstddef>
#include <cstdint>

namespace pondix {

std::uint16_t ModbusCrc(const std::uint8_t* data, std::size_t count);

// Appends the CRC of the first count bytes at data[count] (low byte) and data[count + 1].
void AppendModbusCrc(std::uint8_t* data, std::size_t count);

// True when the last two of count bytes are the CRC of the bytes before them.
bool ModbusCrcMatches(const std::uint8_t* data, std::size_t count);

} // namespace pondix
