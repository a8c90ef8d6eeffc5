/*
 * Recognizes a software file by its contents. A program image is tried first, then a flash image
 * whose size matches one of the layouts, and the first that passes fills the SoftwareFile.
 * ReadSoftwareFile sizes, reads and parses an open file. LoadSoftwareFile opens a file by path,
 * reads it, closes it and shows an error when it is not a software file. The parse results feed
 * SoftwareFileInfoText and the upgrade's piece count.
 */
#include "upgrade/software_file.h"

#include "instrument/instrument_types.h"
#include "platform/prompter.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <algorithm>
#include <array>

namespace pondix {
namespace {

constexpr std::uint8_t kErased = 0xFF;

// Looked up by exact file size; no other size is taken as a flash image.
constexpr std::array<FlashImageLayout, 4> kFlashLayouts{{
    {0x20000, 0x10000, 0x13FFF, 4},
    {0x40000, 0x20000, 0x27FFF, 4},
    {0x80000, 0x10000, 0x1FFFF, 1},
    {0x100000, 0x20000, 0x3FFFF, 1},
}};

// Low byte first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t HighFirst(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint16_t LowFirst(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

unsigned Sum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return sum;
}

std::uint16_t Low16(unsigned value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// Rounded to the nearest KB: 1535 bytes give 1, and 1536 give 2.
int RoundedKb(std::uint32_t size) {
    return static_cast<int>((size + 512) / 1024);
}

bool ReadAsProgramImage(SoftwareFile& file) {
    using namespace program_image;
    const auto& bytes = file.bytes;
    const std::size_t size = bytes.size();
    // The size must be a non-empty multiple of 4, inside the address limit and at least kMinSize,
    // before any offset is read.
    if (size == 0 || size % 4 != 0 || size > kAddressLimit || size < kMinSize)
        return false;
    // The last two bytes hold, low byte first, the checksum of all the bytes before them.
    if (ImageChecksum(bytes.data(), size - 2) != LowFirst(bytes, size - 2))
        return false;
    if (Le32(bytes, kSignatureAt) != kSignature || Le32(bytes, kSignatureAt + 4) != kSignature)
        return false;
    const std::uint32_t eraseBlock = Le32(bytes, kEraseBlockAt);
    if (eraseBlock == 0 || eraseBlock % 1024 != 0)
        return false;
    if (Le32(bytes, kSizeAt) != size)
        return false;
    const std::uint32_t start = Le32(bytes, kStartAddressAt);
    // The 64-bit sum keeps start + size from wrapping past the limit check.
    if (start == 0 || start % 1024 != 0 || start >= kAddressLimit ||
        static_cast<std::uint64_t>(start) + size >= kAddressLimit)
        return false;

    const auto fileSize = static_cast<std::uint32_t>(size);
    file.kind = SoftwareFileKind::ProgramImage;
    file.startAddress = start;
    file.eraseBlockSize = eraseBlock;
    file.fileSize = fileSize;
    file.lastAddress = start + fileSize - 1;
    file.sizeKb = RoundedKb(fileSize);
    // Rounded up: a file one byte over a whole number of pieces needs one more piece.
    file.blocks = static_cast<int>((fileSize + kProgramPieceBytes - 1) / kProgramPieceBytes);
    file.hasApplication = true;
    file.hasBootLoader = false;
    // The block is the file's last 46 bytes, so its checksum is the image's own, stored low byte
    // first: it is read that way.
    std::array<std::uint8_t, kProgramInfoBytes> block{};
    std::copy(bytes.end() - kProgramInfoBytes, bytes.end(), block.begin());
    std::swap(block[kProgramInfoBytes - 2], block[kProgramInfoBytes - 1]);
    file.application.ParseBlock(block.data(), block.size(), true);
    file.typeIndex = file.application.typeIndex;
    return true;
}

bool ReadAsFlashImage(SoftwareFile& file) {
    const auto& bytes = file.bytes;
    const FlashImageLayout* layout = FindFlashImageLayout(bytes.size());
    if (layout == nullptr)
        return false;
    const std::size_t size = bytes.size();
    // A part is present when its first byte is not erased, and a file with neither part is
    // rejected.
    file.hasApplication = bytes[0] != kErased;
    file.hasBootLoader = bytes[layout->bootStart] != kErased;
    if (!file.hasApplication && !file.hasBootLoader)
        return false;

    if (file.hasApplication) {
        // Inside the boot loader's region every byte counts as erased.
        const unsigned regionSize = layout->bootEnd - layout->bootStart + 1;
        // The application checksum covers the file except its last two bytes, with the boot region
        // counted as all 0xFF whatever it holds, so the boot loader's bytes never change it. The
        // checksum is stored high byte first.
        const unsigned sum =
            Sum(bytes.data(), layout->bootStart) + kErased * regionSize +
            Sum(bytes.data() + layout->bootEnd + 1, size - 2 - (layout->bootEnd + 1)) +
            program_image::kChecksumBase;
        if (Low16(sum) != HighFirst(bytes, size - 2))
            return false;
        if (!file.application.ParseBlock(bytes.data() + size - kProgramInfoBytes, kProgramInfoBytes,
                                         true))
            return false;
    }
    if (file.hasBootLoader) {
        const std::size_t regionSize = layout->bootEnd - layout->bootStart + 1;
        const std::uint8_t* region = bytes.data() + layout->bootStart;
        // The boot loader's checksum covers its region except the last two bytes, which hold it
        // high byte first.
        if (ImageChecksum(region, regionSize - 2) != HighFirst(bytes, layout->bootEnd - 1))
            return false;
        if (!file.bootLoader.ParseBlock(region + regionSize - kProgramInfoBytes, kProgramInfoBytes,
                                        false))
            return false;
    }
    // When both parts are present, they must be for the same instrument type.
    if (file.hasApplication && file.hasBootLoader &&
        file.application.typeIndex != file.bootLoader.typeIndex)
        return false;

    file.kind = SoftwareFileKind::FlashImage;
    file.typeIndex = file.hasApplication ? file.application.typeIndex : file.bootLoader.typeIndex;
    file.startAddress = 0;
    file.fileSize = static_cast<std::uint32_t>(size);
    file.lastAddress = file.fileSize - 1;
    file.bootStart = layout->bootStart;
    file.bootEnd = layout->bootEnd;
    file.bootSector = layout->bootSector;
    file.sizeKb = RoundedKb(file.fileSize);
    file.blocks = 0;
    // Only pieces with a non-erased byte are counted, since all-0xFF pieces are never written; the
    // last piece may be short.
    for (std::size_t at = 0; at < size; at += kProgramPieceBytes) {
        const auto piece = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto end = piece + static_cast<std::ptrdiff_t>(
                                     std::min<std::size_t>(kProgramPieceBytes, size - at));
        if (std::any_of(piece, end, [](std::uint8_t b) { return b != kErased; }))
            ++file.blocks;
    }
    return true;
}

} // namespace

std::span<const FlashImageLayout> FlashImageLayouts() {
    return kFlashLayouts;
}

const FlashImageLayout* FindFlashImageLayout(std::size_t size) {
    for (const auto& layout : kFlashLayouts) {
        if (layout.size == size)
            return &layout;
    }
    return nullptr;
}

std::uint16_t ImageChecksum(const std::uint8_t* bytes, std::size_t count) {
    return Low16(Sum(bytes, count) + program_image::kChecksumBase);
}

SoftwareFile ParseSoftwareFile(std::vector<std::uint8_t> bytes) {
    SoftwareFile file;
    file.bytes = std::move(bytes);
    // A file that would pass as both kinds is taken as a program image.
    if (ReadAsProgramImage(file))
        return file;
    // A fresh record, so nothing set by the failed program-image attempt remains; only the bytes
    // move over.
    SoftwareFile flash;
    flash.bytes = std::move(file.bytes);
    if (ReadAsFlashImage(flash))
        return flash;
    // When neither kind matches, the result is a default file that is not valid.
    return {};
}

std::string SoftwareFileInfoText(const SoftwareFile& file) {
    if (!file.Valid())
        return {};
    std::string text = LoadString(str::kInstrumentType) + " " + TypeName(file.typeIndex) + " (" +
                       std::to_string(file.sizeKb) + "Kb)";
    if (file.hasApplication)
        text += "\r\n" + LoadString(str::kApplicationProgram) + " " +
                ProgramDescription(file.application, true);
    if (file.hasBootLoader)
        text += "\r\n" + LoadString(str::kBootLoaderProgram) + " " +
                ProgramDescription(file.bootLoader, false);
    return text;
}

int ReadSoftwareFile(FileHandle handle, bool keepOnFailure, SoftwareFile& file,
                     std::string& infoText, Prompter& prompter, OwnerHandle owner) {
    const auto fail = [&] {
        // With keepOnFailure set, the caller's previous file and text stay as they were.
        if (!keepOnFailure) {
            file = SoftwareFile();
            infoText.clear();
        }
        return 0;
    };
    std::int64_t size = 0;
    std::int64_t position = 0;
    if (!SetFilePosition(handle, 0, SeekOrigin::End, size, prompter, owner))
        return fail();
    // No software file is larger than a 1 MB flash image; a larger one is not read at all.
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxSoftwareFileSize)
        return fail();
    if (!SetFilePosition(handle, 0, SeekOrigin::Begin, position, prompter, owner))
        return fail();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t read = 0;
    // A read of fewer bytes than the size also fails.
    if (!ReadFileBytes(handle, reinterpret_cast<char*>(bytes.data()), bytes.size(), read, prompter,
                       owner) ||
        read != bytes.size())
        return fail();
    SoftwareFile parsed = ParseSoftwareFile(std::move(bytes));
    if (!parsed.Valid())
        return fail();
    // Only a valid parse replaces the caller's file.
    file = std::move(parsed);
    infoText = SoftwareFileInfoText(file);
    return 1;
}

bool LoadSoftwareFile(const std::string& path, SoftwareFile& file, std::string& infoText,
                      Prompter& prompter, OwnerHandle owner) {
    FileHandle handle = kNoFileHandle;
    if (!OpenExistingFile(path, true, handle, prompter, owner)) {
        // A file that cannot be opened clears the outputs, as a failed read does.
        file = SoftwareFile();
        infoText.clear();
        return false;
    }
    const int read = ReadSoftwareFile(handle, false, file, infoText, prompter, owner);
    // The file is closed whether or not the read succeeded.
    CloseFile(handle);
    if (read == 0)
        prompter.ShowError(owner, LoadString(str::kNotSoftwareFile));
    return read != 0;
}

} // namespace pondix
