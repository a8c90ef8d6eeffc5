#pragma once
// An instrument's flash memory and the boot loader that replaces what it holds. The initiation
// key starts the boot loader (it takes commands once it has started, 2 s later); the erase
// command clears a sector (code 99: sector 0, codes 1-7: that sector, of eight equal sectors) or
// the erase block at a KB address (codes from 8); programming writes into erased bytes only; the
// restart key checks what was programmed and, when it is sound, publishes the new program
// information and leaves the boot loader. A wrong key or a command out of turn is refused with a
// command error code. The boot loader guards its own region: an erase block that reaches into it
// is refused, and so is programming there, unless this run erased the boot loader's sector by its
// sector code (the replacement of the boot loader from a flash image).
//
// The sectors are those of the largest flash image smaller than the memory (a 512 KB memory is
// laid out as a 256 KB flash image: boot loader in sector 4, 0x20000-0x27FFF).
#include "sim/slave.h"
#include "sim/software_image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pondix::sim {

namespace reg {
inline constexpr int kMemorySize = 42995;      // 1 register, KB
inline constexpr int kBootLoaderBlock = 42996; // 23 registers, overlapping the application's
inline constexpr int kDefaultSetUpKey = 41950; // 4 words
inline constexpr int kBootInitiation = 48000;  // 4 words
inline constexpr int kBootErase = 48100;       // 3 key words and the code
inline constexpr int kBootRestart = 48200;     // 4 words
inline constexpr int kBootProgram = 48500;     // address high, low, up to 64 data words
inline constexpr int kBootProgramCount = 66;
} // namespace reg

// The key words the simulated boot loaders and firmware take: the demonstration keys, which
// `pondix --demo` and `pondix-cli --demo-keys` use. Kept here as the instruments keep them.
struct BootKeys {
    std::vector<std::uint16_t> initiation; // 4 words
    std::vector<std::uint16_t> erase;      // 3 words
    std::vector<std::uint16_t> restart;    // 4 words
    std::vector<std::uint16_t> defaultSetUp;
};
const BootKeys& DemoBootKeys();

struct EraseRecord {
    std::uint16_t code = 0;
    std::int64_t timeMs = 0; // the instrument's time
};

class BootLoader {
public:
    // What a write did beyond being taken.
    enum class Effect { None, Started, Restarted, DefaultSetUp };

    static constexpr int kDefaultMemoryKb = 512;
    static constexpr std::uint32_t kEraseBlockBytes = 0x2000;
    static constexpr int kStartUpMs = 2000;

    BootLoader(const ProgramFacts& application, const ProgramFacts& bootLoader);

    // A memory of this size, holding a flash image of the two programs.
    void SetMemorySize(int kb);
    int MemoryKb() const { return memoryKb_; }
    const Bytes& Flash() const { return flash_; }
    // The blocks the instrument answers with at 42998 and 42996 (zeros for an erased application).
    const Bytes& ApplicationBlock() const { return applicationBlock_; }
    const Bytes& BootLoaderBlock() const { return bootLoaderBlock_; }
    bool Running() const { return running_; }
    const std::vector<EraseRecord>& Erases() const { return erases_; }
    std::int64_t StartedAtMs() const { return startedAtMs_; }

    // A write to one of the boot loader's areas at nowMs: 0 or the command error that refuses
    // it. The initiation register also takes the default set-up key when
    // defaultSetUpAtInitiation is set (the types without a register of their own for it).
    std::uint16_t Write(int reg, int count, const std::uint16_t* values, std::int64_t nowMs,
                        bool defaultSetUpAtInitiation, Effect& effect);
    std::uint16_t WriteDefaultSetUpKey(int count, const std::uint16_t* values, Effect& effect);

private:
    std::uint16_t Erase(std::uint16_t code, std::int64_t nowMs);
    std::uint16_t Program(int count, const std::uint16_t* values);
    std::uint16_t Restart();
    // Whether the bytes from..from+count-1 reach into the boot loader's region.
    bool InBootRegion(std::uint64_t from, std::uint64_t count) const;
    std::optional<Bytes> CheckedApplicationBlock();
    std::optional<Bytes> CheckedBootLoaderBlock() const;

    ProgramFacts application_;
    ProgramFacts bootLoader_;
    BootKeys keys_;
    int memoryKb_ = 0;
    const FlashLayout* layout_ = nullptr;
    Bytes flash_;
    Bytes applicationBlock_;
    Bytes bootLoaderBlock_;
    bool running_ = false;
    std::int64_t startedAtMs_ = 0;
    std::vector<EraseRecord> erases_;
    // What this run of the boot loader erased: the sector of the reset vector, and the lowest
    // erase block of a program image.
    bool firstSectorErased_ = false;
    bool bootSectorErased_ = false;
    std::optional<std::uint32_t> programStart_;
};

} // namespace pondix::sim
