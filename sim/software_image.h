#pragma once
// Software files as the instruments' makers build them: program images and flash images with
// their program information blocks and checksums, made from a few facts. The simulator fills its
// instruments' flash memory with them, pondix-sim writes them for a demonstration, and the tests
// read them back.
#include "sim/slave.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pondix::sim {

// What a program information block says.
struct ProgramFacts {
    std::uint16_t typeCode = 0;
    std::uint16_t setUpVersion = 0;     // Sv, for an application program
    std::uint16_t setUpDataVersion = 0; // Sd
    std::string name;                   // up to 9 characters
    std::string version;                // up to 11
    std::string date;                   // up to 8
};

// The 46 bytes of a block, its checksum field (bytes 44-45) high byte first.
Bytes ProgramInfoBlock(const ProgramFacts& facts, std::uint16_t checksum);

// The first four bytes of every application: the reset vector, which the boot loader writes
// itself when it starts a new application.
inline constexpr std::uint8_t kResetVector[4] = {0x18, 0xF0, 0x9F, 0xE5};

struct ProgramImageFacts {
    ProgramFacts program;
    std::uint32_t startAddress = 0x10000;
    std::uint32_t size = 0x6000; // at least 0x314 + 46, a multiple of 4
    std::uint32_t eraseBlockSize = 0x2000;
    std::uint32_t seed = 1; // of the program's bytes
};
Bytes MakeProgramImage(const ProgramImageFacts& facts);

struct FlashImageFacts {
    std::uint32_t size = 0x40000; // 128 KB, 256 KB, 512 KB or 1 MB
    std::optional<ProgramFacts> application;
    std::optional<ProgramFacts> bootLoader;
    std::uint32_t applicationCodeBytes = 0x4000; // from address 0; the rest stays erased
    std::uint32_t bootLoaderCodeBytes = 0x2000;  // from the region's start
    std::uint32_t seed = 1;
};
Bytes MakeFlashImage(const FlashImageFacts& facts);

// The flash images the instruments' makers build: their sizes, and the region and sector of the
// boot loader in each (the simulator's own table).
struct FlashLayout {
    std::uint32_t size;
    std::uint32_t bootStart;
    std::uint32_t bootEnd; // the region's last byte
    std::uint16_t bootSector;
};
const std::vector<FlashLayout>& FlashLayouts();
const FlashLayout* FindFlashLayout(std::size_t size);

// The 16-bit sum of the bytes plus 0x1FE.
std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count);

} // namespace pondix::sim
