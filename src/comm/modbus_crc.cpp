/*
 * Computes the Modbus CRC-16 byte by byte through two lookup tables built at compile time. It
 * writes the CRC after a frame, low byte first, and checks it at the end of a received frame.
 */
#include "comm/modbus_crc.h"

#include <array>

namespace pondix {
namespace {

// The two 256-entry byte tables of the Modbus RTU standard (high and low CRC byte).
struct CrcTables {
    std::array<std::uint8_t, 256> hi{};
    std::array<std::uint8_t, 256> lo{};
    // Entry i holds the register left after shifting i through eight steps of the bitwise
    // algorithm, split into its low and high byte.
    constexpr CrcTables() {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned crc = i;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1U) ? (crc >> 1) ^ 0xA001U : crc >> 1;
            lo[i] = static_cast<std::uint8_t>(crc & 0xFFU);
            hi[i] = static_cast<std::uint8_t>(crc >> 8);
        }
    }
};
constexpr CrcTables kTables;

} // namespace

std::uint16_t ModbusCrc(const std::uint8_t* data, std::size_t count) {
    // The register is kept as two bytes, both starting at 0xFF. Each data byte picks a table row
    // by xor with the low byte.
    std::uint8_t crcLo = 0xFF;
    std::uint8_t crcHi = 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = crcLo ^ data[i];
        crcLo = static_cast<std::uint8_t>(crcHi ^ kTables.lo[index]);
        crcHi = kTables.hi[index];
    }
    return static_cast<std::uint16_t>(crcHi << 8 | crcLo);
}

// data must have room for count + 2 bytes.
void AppendModbusCrc(std::uint8_t* data, std::size_t count) {
    const std::uint16_t crc = ModbusCrc(data, count);
    data[count] = static_cast<std::uint8_t>(crc & 0xFFU);
    data[count + 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool ModbusCrcMatches(const std::uint8_t* data, std::size_t count) {
    // With count 2 the CRC covers no bytes and is 0xFFFF, so only the bytes FF FF match.
    if (count < 2)
        return false;
    const std::uint16_t crc = ModbusCrc(data, count - 2);
    return data[count - 2] == (crc & 0xFFU) && data[count - 1] == (crc >> 8);
}

} // namespace pondix
