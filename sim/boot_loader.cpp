/*
 * A simulated instrument boot loader over a flash memory array, driven by Modbus-style register
 * writes through Write, which returns 0 or a command error code and reports an Effect.
 * SetMemorySize builds the flash from a generated image and sets the layout that the erase,
 * program and check steps share. A session runs in order: the initiation key starts it, and after
 * kStartUpMs erases and programs are accepted. A restart then checks the application and boot
 * loader checksums before leaving the boot loader. The erase flags and programStart_ tell
 * CheckedApplicationBlock which kind of image to look for.
 */
#include "sim/boot_loader.h"

#include "sim/instrument.h"

#include <algorithm>

namespace pondix::sim {

namespace {

// Size of the identification block kept at the end of the application image and of the boot loader
// region.
constexpr std::size_t kBlockBytes = 46;
constexpr int kKeyWords = 4;
// Erase code 99 stands for sector 0; codes 1 to kLastSectorCode name sectors directly, and codes
// from kFirstBlockCode up name 1 KB block addresses.
constexpr std::uint16_t kFirstSectorCode = 99;
constexpr std::uint16_t kLastSectorCode = 7;
constexpr std::uint16_t kFirstBlockCode = 8;
constexpr int kSectors = 8;
constexpr std::uint32_t kSignature = 0xF17EAD02;

// An empty key never matches; values must hold at least key.size() words, which Write ensures by
// requiring kKeyWords.
bool SameWords(const std::uint16_t* values, const std::vector<std::uint16_t>& key) {
    return !key.empty() && std::equal(key.begin(), key.end(), values);
}

// Reads a little-endian 32-bit value; the caller keeps at + 3 inside bytes.
std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

} // namespace

const BootKeys& DemoBootKeys() {
    // "BOOTLOAD", "ERASE!", "RESTART!" and "DEFAULT!" in ASCII, two letters a word.
    static const BootKeys keys{
        {0x424F, 0x4F54, 0x4C4F, 0x4144},
        {0x4552, 0x4153, 0x4521},
        {0x5245, 0x5354, 0x4152, 0x5421},
        {0x4445, 0x4641, 0x554C, 0x5421},
    };
    return keys;
}

BootLoader::BootLoader(const ProgramFacts& application, const ProgramFacts& bootLoader)
    : application_(application), bootLoader_(bootLoader), keys_(DemoBootKeys()) {
    SetMemorySize(kDefaultMemoryKb);
}

// Picks the last layout in FlashLayouts() whose size is strictly below the memory size, so a
// memory exactly the size of a layout does not take it.
void BootLoader::SetMemorySize(int kb) {
    memoryKb_ = kb;
    layout_ = nullptr;
    for (const FlashLayout& layout : FlashLayouts()) {
        if (layout.size < static_cast<std::uint64_t>(kb) * 1024)
            layout_ = &layout;
    }
    // Memory with no fitting layout stays fully erased with zeroed blocks, and sector erases are
    // then refused.
    flash_.assign(static_cast<std::size_t>(kb) * 1024, 0xFF);
    applicationBlock_.assign(kBlockBytes, 0);
    bootLoaderBlock_.assign(kBlockBytes, 0);
    if (layout_ == nullptr)
        return;
    FlashImageFacts facts;
    facts.size = layout_->size;
    facts.application = application_;
    facts.bootLoader = bootLoader_;
    facts.seed = application_.typeCode;
    const Bytes image = MakeFlashImage(facts);
    std::copy(image.begin(), image.end(), flash_.begin());
    // The blocks are the last kBlockBytes bytes of the image and of the boot region, which ends at
    // bootEnd inclusive.
    applicationBlock_ = Slice(flash_, layout_->size - kBlockBytes, kBlockBytes);
    bootLoaderBlock_ = Slice(flash_, layout_->bootEnd + 1 - kBlockBytes, kBlockBytes);
}

std::uint16_t BootLoader::Write(int reg, int count, const std::uint16_t* values, std::int64_t nowMs,
                                bool defaultSetUpAtInitiation, Effect& effect) {
    effect = Effect::None;
    // Program writes skip the key-count check because they carry an address and data, not a key.
    if (reg == reg::kBootProgram) {
        if (!running_ || nowMs < startedAtMs_ + kStartUpMs)
            return command_error::kWrongState;
        return Program(count, values);
    }
    if (count != kKeyWords)
        return command_error::kIllegalRegisterCount;
    // Initiation is the only key accepted while not running; a wrong initiation key may instead be
    // the default set-up key when the caller allows it.
    if (reg == reg::kBootInitiation) {
        if (SameWords(values, keys_.initiation)) {
            // Started again while running, the boot loader begins a new run.
            running_ = true;
            startedAtMs_ = nowMs;
            firstSectorErased_ = false;
            bootSectorErased_ = false;
            programStart_.reset();
            effect = Effect::Started;
            return 0;
        }
        if (defaultSetUpAtInitiation)
            return WriteDefaultSetUpKey(count, values, effect);
        return command_error::kIllegalValue;
    }
    // Erase and restart wait out the start-up time just as programming does.
    if (!running_ || nowMs < startedAtMs_ + kStartUpMs)
        return command_error::kWrongState;
    if (reg == reg::kBootErase) {
        if (!SameWords(values, keys_.erase))
            return command_error::kIllegalValue;
        // The erase key holds three words, so the fourth word written is the erase code.
        return Erase(values[3], nowMs);
    }
    if (reg == reg::kBootRestart) {
        if (!SameWords(values, keys_.restart))
            return command_error::kIllegalValue;
        const std::uint16_t refusal = Restart();
        if (refusal == 0)
            effect = Effect::Restarted;
        return refusal;
    }
    return command_error::kIllegalStartAddress;
}

// Accepted only while the boot loader is not running, and only reports the effect; the set-up
// itself is left to the caller.
std::uint16_t BootLoader::WriteDefaultSetUpKey(int count, const std::uint16_t* values,
                                               Effect& effect) {
    effect = Effect::None;
    if (count != kKeyWords)
        return command_error::kIllegalRegisterCount;
    if (running_)
        return command_error::kWrongState;
    if (!SameWords(values, keys_.defaultSetUp))
        return command_error::kIllegalValue;
    effect = Effect::DefaultSetUp;
    return 0;
}

std::uint16_t BootLoader::Erase(std::uint16_t code, std::int64_t nowMs) {
    std::uint32_t from = 0;
    std::uint32_t count = 0;
    // Code 99 is tested before the block range, so it erases sector 0 and not block 99.
    if (code == kFirstSectorCode || (code >= 1 && code <= kLastSectorCode)) {
        if (layout_ == nullptr)
            return command_error::kIllegalValue;
        // A sector is an eighth of the layout size; for example, with a 256 KB layout, sector 3
        // erases 32 KB from byte 98304.
        const std::uint32_t sector = code == kFirstSectorCode ? 0 : code;
        count = layout_->size / kSectors;
        from = sector * count;
        if (sector == 0)
            firstSectorErased_ = true;
        if (sector == layout_->bootSector)
            bootSectorErased_ = true;
    } else if (code >= kFirstBlockCode) {
        from = static_cast<std::uint32_t>(code) * 1024;
        count = kEraseBlockBytes;
        // Block erases may never touch the boot region, and programStart_ keeps the lowest block
        // erased, where the new image is sought.
        if (from >= flash_.size() || InBootRegion(from, count))
            return command_error::kIllegalStartAddress;
        programStart_ = std::min(programStart_.value_or(from), from);
    } else {
        return command_error::kIllegalValue;
    }
    // Clamps the erase to the end of the flash, which can run past the layout's size.
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(flash_.size()) - from);
    std::fill_n(flash_.begin() + from, count, 0xFF);
    // Whatever was erased outside the boot loader's region was the application's.
    if (layout_ == nullptr || from + count <= layout_->bootStart || from > layout_->bootEnd)
        applicationBlock_.assign(kBlockBytes, 0);
    // Every accepted erase is logged with its code and time.
    erases_.push_back({code, nowMs});
    return 0;
}

// values holds a 32-bit address, high word first, then data words, each giving two bytes with the
// high byte first; for example, count 4 writes 4 bytes.
std::uint16_t BootLoader::Program(int count, const std::uint16_t* values) {
    if (count < 3 || count > reg::kBootProgramCount)
        return command_error::kIllegalRegisterCount;
    const std::uint64_t address = static_cast<std::uint64_t>(values[0]) << 16 | values[1];
    const std::size_t bytes = 2 * static_cast<std::size_t>(count - 2);
    // The boot region can be written only after its sector was erased.
    if (address + bytes > flash_.size() || (!bootSectorErased_ && InBootRegion(address, bytes)))
        return command_error::kIllegalStartAddress;
    // Flash bits only go from 1 to 0: a byte takes a value only where it was erased enough.
    for (std::size_t i = 0; i < bytes; ++i) {
        // Every byte is checked before any is written, so a refused write leaves the flash
        // unchanged.
        const std::uint16_t word = values[2 + i / 2];
        const auto value = static_cast<std::uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFF);
        if ((flash_[address + i] & value) != value)
            return command_error::kIllegalValue;
    }
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t word = values[2 + i / 2];
        flash_[address + i] = static_cast<std::uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFF);
    }
    return 0;
}

// Inclusive overlap test against bootStart..bootEnd; an empty range never overlaps.
bool BootLoader::InBootRegion(std::uint64_t from, std::uint64_t count) const {
    return layout_ != nullptr && count > 0 && from <= layout_->bootEnd &&
           from + count - 1 >= layout_->bootStart;
}

// Both blocks are checked before either is kept, so a failed restart changes nothing and stays
// running.
std::uint16_t BootLoader::Restart() {
    const std::optional<Bytes> application = CheckedApplicationBlock();
    const std::optional<Bytes> bootLoader = CheckedBootLoaderBlock();
    // An unsound program is not started: the boot loader stays.
    if (!application || !bootLoader)
        return command_error::kIllegalValue;
    applicationBlock_ = *application;
    bootLoaderBlock_ = *bootLoader;
    running_ = false;
    return 0;
}

// A first-sector erase takes priority and means a full flash image; otherwise a block erase means
// an image placed at programStart_.
std::optional<Bytes> BootLoader::CheckedApplicationBlock() {
    if (firstSectorErased_ && layout_ != nullptr) {
        // A flash image's application: the boot loader puts the reset vector back itself.
        if (std::all_of(flash_.begin(), flash_.begin() + 4,
                        [](std::uint8_t b) { return b == 0xFF; }))
            std::copy(std::begin(kResetVector), std::end(kResetVector), flash_.begin());
        const std::size_t size = layout_->size;
        // The full-image checksum covers all but the last two bytes, with the boot region counted
        // as erased, and is stored high byte first at the end.
        Bytes counted(flash_.begin(), flash_.begin() + static_cast<std::ptrdiff_t>(size - 2));
        std::fill(counted.begin() + layout_->bootStart, counted.begin() + layout_->bootEnd + 1,
                  0xFF);
        const std::uint16_t stored =
            static_cast<std::uint16_t>(flash_[size - 2] << 8 | flash_[size - 1]);
        if (Checksum(counted.data(), counted.size()) != stored)
            return std::nullopt;
        return Slice(flash_, size - kBlockBytes, kBlockBytes);
    }
    if (programStart_) {
        const std::size_t start = *programStart_;
        // A placed image needs the signature at offsets 0x300 and 0x304 and its total size at
        // 0x30C.
        if (start + 0x314 > flash_.size() || Le32(flash_, start + 0x300) != kSignature ||
            Le32(flash_, start + 0x304) != kSignature)
            return std::nullopt;
        const std::size_t size = Le32(flash_, start + 0x30C);
        if (size < 0x314 + kBlockBytes || start + size > flash_.size())
            return std::nullopt;
        // The placed image's checksum sits in its last two bytes, low byte first.
        const std::uint16_t stored =
            static_cast<std::uint16_t>(flash_[start + size - 2] | flash_[start + size - 1] << 8);
        if (Checksum(flash_.data() + start, size - 2) != stored)
            return std::nullopt;
        // The image keeps its checksum low byte first; the instrument tells it as a number.
        Bytes block = Slice(flash_, start + size - kBlockBytes, kBlockBytes);
        std::swap(block[kBlockBytes - 2], block[kBlockBytes - 1]);
        return block;
    }
    // Nothing of the application was erased: it is as it was.
    return applicationBlock_;
}

std::optional<Bytes> BootLoader::CheckedBootLoaderBlock() const {
    if (layout_ == nullptr)
        return bootLoaderBlock_;
    const std::size_t start = layout_->bootStart;
    const std::size_t end = layout_->bootEnd;
    // The boot region's checksum covers bootStart up to bootEnd - 2 and is stored high byte first
    // in its last two bytes.
    const std::uint16_t stored = static_cast<std::uint16_t>(flash_[end - 1] << 8 | flash_[end]);
    if (Checksum(flash_.data() + start, end - start - 1) != stored)
        return std::nullopt;
    return Slice(flash_, end + 1 - kBlockBytes, kBlockBytes);
}

} // namespace pondix::sim
