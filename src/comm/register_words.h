#pragma once
// Numbers of two registers: a signed 32-bit integer (high word first) and an IEEE-754 single
// precision float, either high word first ("float") or low word first ("Modicon float"). The
// master and every reader of register values share these, so the word order lives here once.
#include <bit>
#include <cstdint>

namespace pondix {

inline std::int32_t Int32FromRegisters(std::uint16_t high, std::uint16_t low) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

inline void Int32ToRegisters(std::int32_t value, std::uint16_t& high, std::uint16_t& low) {
    const auto bits = static_cast<std::uint32_t>(value);
    high = static_cast<std::uint16_t>(bits >> 16);
    low = static_cast<std::uint16_t>(bits & 0xFFFFU);
}

inline float FloatFromRegisters(std::uint16_t first, std::uint16_t second, bool modicon) {
    const std::uint32_t bits = modicon ? (static_cast<std::uint32_t>(second) << 16 | first)
                                       : (static_cast<std::uint32_t>(first) << 16 | second);
    return std::bit_cast<float>(bits);
}

inline void FloatToRegisters(float value, std::uint16_t& first, std::uint16_t& second,
                             bool modicon) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto high = static_cast<std::uint16_t>(bits >> 16);
    const auto low = static_cast<std::uint16_t>(bits & 0xFFFFU);
    first = modicon ? low : high;
    second = modicon ? high : low;
}

} // namespace pondix
