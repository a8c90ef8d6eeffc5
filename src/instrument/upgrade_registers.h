#pragma once
// The registers of an instrument's program information and of its boot loader. Each area is
// written in one multiple-register write; the program information areas overlap and are told
// apart by the register a read starts at.
namespace pondix {

// One register: the instrument's memory size in KB.
inline constexpr int kMemorySizeRegister = 42995;
// 23 registers from here: the boot loader's program information block.
inline constexpr int kBootLoaderInfoRegister = 42996;
// (The application's program information block is kProgramInfoRegister, 42998.)

// 4 words: the initiation key, which starts the boot loader.
inline constexpr int kBootInitiationRegister = 48000;
// 4 words: the erase command's three key words, then the erase code.
inline constexpr int kBootEraseRegister = 48100;
// 4 words: the restart key.
inline constexpr int kBootRestartRegister = 48200;
// Address high word, address low word, then up to 64 data words.
inline constexpr int kBootProgramRegister = 48500;
// 4 words: the default set-up key of the types that take it outside the boot loader's area.
inline constexpr int kDefaultSetUpRegister = 41950;

} // namespace pondix
