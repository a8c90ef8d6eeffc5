/*
 * Builds the byte images of software files. MakeProgramImage fills a program image with
 * pseudo-random code, writes a header at 0x300, puts the program information block at the end and
 * stores the checksum low byte first in the last two bytes. MakeFlashImage starts from erased 0xFF
 * bytes in a layout picked by size. It places the application from address 0 with its block at the
 * image's end, and the boot loader in its region with its own block. Each of the two gets its own
 * high-byte-first checksum. ProgramInfoBlock and Checksum serve both.
 */
#include "sim/software_image.h"

#include <algorithm>
#include <random>

namespace pondix::sim {

namespace {

// 44 bytes of facts followed by the 2 checksum bytes.
constexpr std::size_t kBlockBytes = 46;
constexpr std::uint32_t kSignature = 0xF17EAD02;

// Copies at most room bytes and writes no terminator; the bytes past a short text keep their
// zeros.
void PutText(Bytes& block, std::size_t at, const std::string& text, std::size_t room) {
    for (std::size_t i = 0; i < text.size() && i < room; ++i)
        block[at + i] = static_cast<std::uint8_t>(text[i]);
}

void PutWord(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Low byte first: 0x10000 is written as 00 00 01 00.
void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Program code: bytes that look like any, never a whole erased piece.
void FillCode(Bytes& bytes, std::size_t from, std::size_t to, std::uint32_t seed) {
    // A seed of 0 is taken as 1, so seeds 0 and 1 give the same bytes.
    std::minstd_rand random(seed == 0 ? 1 : seed);
    for (std::size_t i = from; i < to; ++i)
        bytes[i] = static_cast<std::uint8_t>(random() % 255);
}

// The block's first 44 bytes at the offset; the checksum is put by the caller.
void PlaceBlock(Bytes& bytes, std::size_t at, const ProgramFacts& facts) {
    // The block is built with checksum 0, and only its first 44 bytes are copied, so the checksum
    // bytes the caller writes are not overwritten with zeros.
    const Bytes block = ProgramInfoBlock(facts, 0);
    std::copy(block.begin(), block.begin() + 44, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

const std::vector<FlashLayout>& FlashLayouts() {
    // Each entry: image size, first and last byte of the boot region, and boot sector; the 256 KB
    // image's boot region 0x20000-0x27FFF is 32 KB.
    static const std::vector<FlashLayout> layouts = {
        {0x20000, 0x10000, 0x13FFF, 4},
        {0x40000, 0x20000, 0x27FFF, 4},
        {0x80000, 0x10000, 0x1FFFF, 1},
        {0x100000, 0x20000, 0x3FFFF, 1},
    };
    return layouts;
}

// Returns a pointer into the static table, valid for the whole run; sizes not in the table give
// nullptr.
const FlashLayout* FindFlashLayout(std::size_t size) {
    for (const FlashLayout& layout : FlashLayouts()) {
        if (layout.size == size)
            return &layout;
    }
    return nullptr;
}

std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count) {
    // Starting at 0x1FE, bytes {1, 2} sum to 0x201; unsigned overflow on long inputs keeps the low
    // 16 bits right.
    unsigned sum = 0x1FE;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

Bytes ProgramInfoBlock(const ProgramFacts& facts, std::uint16_t checksum) {
    // Offsets: type code 0, Sv 2, Sd 4, name 6-14, version 16-26, date 28-35, checksum 44-45.
    Bytes block(kBlockBytes, 0);
    PutWord(block, 0, facts.typeCode);
    PutWord(block, 2, facts.setUpVersion);
    PutWord(block, 4, facts.setUpDataVersion);
    PutText(block, 6, facts.name, 9);
    PutText(block, 16, facts.version, 11);
    PutText(block, 28, facts.date, 8); // byte 36 stays zero
    PutWord(block, 44, checksum);
    return block;
}

Bytes MakeProgramImage(const ProgramImageFacts& facts) {
    const std::size_t size = facts.size;
    Bytes bytes(size, 0);
    FillCode(bytes, 0, size, facts.seed);
    // The header fields at 0x300-0x313 overwrite the code bytes there, which is why the size must
    // be at least 0x314 + 46.
    PutLe32(bytes, 0x300, kSignature);
    PutLe32(bytes, 0x304, kSignature);
    PutLe32(bytes, 0x308, facts.startAddress);
    PutLe32(bytes, 0x30C, facts.size);
    PutLe32(bytes, 0x310, facts.eraseBlockSize);
    PlaceBlock(bytes, size - kBlockBytes, facts.program);
    // A program image keeps its checksum low byte first.
    const std::uint16_t checksum = Checksum(bytes.data(), size - 2);
    bytes[size - 2] = static_cast<std::uint8_t>(checksum & 0xFF);
    bytes[size - 1] = static_cast<std::uint8_t>(checksum >> 8);
    return bytes;
}

Bytes MakeFlashImage(const FlashImageFacts& facts) {
    const FlashLayout* layout = FindFlashLayout(facts.size);
    // An image size not in the table gives an empty image.
    if (layout == nullptr)
        return {};
    const std::size_t size = facts.size;
    const std::size_t bootStart = layout->bootStart;
    const std::size_t bootEnd = layout->bootEnd;
    Bytes bytes(size, 0xFF);
    if (facts.application) {
        std::copy(std::begin(kResetVector), std::end(kResetVector), bytes.begin());
        // Application code stops before the boot region; with 0x4000 code bytes it fills addresses
        // 4 to 0x3FFF, after the reset vector.
        const std::size_t end = std::min<std::size_t>(facts.applicationCodeBytes, bootStart);
        FillCode(bytes, sizeof kResetVector, end, facts.seed);
        PlaceBlock(bytes, size - kBlockBytes, *facts.application);
        // The application's sum counts the boot loader's region as erased.
        Bytes counted(bytes.begin(), bytes.end() - 2);
        std::fill(counted.begin() + static_cast<std::ptrdiff_t>(bootStart),
                  counted.begin() + static_cast<std::ptrdiff_t>(bootEnd + 1), 0xFF);
        PutWord(bytes, size - 2, Checksum(counted.data(), counted.size()));
    }
    if (facts.bootLoader) {
        // 0x27FFF - 0x20000 + 1 = 0x8000 bytes for the 256 KB layout.
        const std::size_t regionSize = bootEnd - bootStart + 1;
        FillCode(bytes, bootStart,
                 bootStart +
                     std::min<std::size_t>(facts.bootLoaderCodeBytes, regionSize - kBlockBytes),
                 facts.seed + 1);
        // With a code length of 0 this first byte would otherwise stay 0xFF.
        bytes[bootStart] = kResetVector[0]; // present: not erased
        PlaceBlock(bytes, bootEnd + 1 - kBlockBytes, *facts.bootLoader);
        // The region's checksum goes in its last two bytes, high byte first, and covers the rest
        // of the region.
        PutWord(bytes, bootEnd - 1, Checksum(bytes.data() + bootStart, regionSize - 2));
    }
    return bytes;
}

} // namespace pondix::sim
