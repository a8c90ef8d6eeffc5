#pragma once
// The bus addresses an instrument can answer at: the Modbus slave addresses 1-247.

namespace pondix {

inline constexpr int kFirstAddress = 1;
inline constexpr int kLastAddress = 247;

} // namespace pondix
