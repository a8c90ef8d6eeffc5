#pragma once
// Software files: a program image (the application program alone, with a header that says where
// it belongs in the flash) or a flash image (a copy of the whole flash memory, boot loader
// included). The kind is decided by the content, never by the file's name.
#include "files/file_primitives.h"
#include "platform/owner.h"
#include "upgrade/program_info.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pondix {

class Prompter;

// The largest software file: a flash image of 1 MB.
inline constexpr std::size_t kMaxSoftwareFileSize = 0x100000;
// Programming goes in pieces of this many bytes.
inline constexpr std::uint32_t kProgramPieceBytes = 128;

// A program image's header, its fields 32-bit numbers low byte first.
namespace program_image {
inline constexpr std::uint32_t kSignature = 0xF17EAD02;
inline constexpr std::size_t kSignatureAt = 0x300; // and again at 0x304
inline constexpr std::size_t kStartAddressAt = 0x308;
inline constexpr std::size_t kSizeAt = 0x30C;
inline constexpr std::size_t kEraseBlockAt = 0x310;
// A file too short to hold the header is no program image.
inline constexpr std::size_t kMinSize = kEraseBlockAt + 4;
inline constexpr std::uint32_t kAddressLimit = 0x80000;
inline constexpr std::uint16_t kChecksumBase = 0x1FE;
// The erase command's code is the KB address of the block it erases; codes below 8 name whole
// sectors instead, so a program image is erased by blocks only from this address on.
inline constexpr std::uint32_t kFirstBlockEraseAddress = 8 * 1024;
} // namespace program_image

// Where a flash image of each size keeps its boot loader.
struct FlashImageLayout {
    std::uint32_t size;
    std::uint32_t bootStart;
    std::uint32_t bootEnd; // the region's last byte
    std::uint16_t bootSector;
};
std::span<const FlashImageLayout> FlashImageLayouts();
// The layout of a flash image of that size; nullptr for any other size.
const FlashImageLayout* FindFlashImageLayout(std::size_t size);

enum class SoftwareFileKind { None, ProgramImage, FlashImage };

// What is kept of a software file that was read successfully.
struct SoftwareFile {
    SoftwareFileKind kind = SoftwareFileKind::None;
    int typeIndex = 0; // of the application information if there is one, else of the boot loader's
    CInstrPrgInfo application;
    CInstrPrgInfo bootLoader;
    bool hasApplication = false;
    bool hasBootLoader = false;
    std::uint32_t startAddress = 0; // 0 for a flash image
    std::uint32_t lastAddress = 0;
    std::uint32_t bootStart = 0;
    std::uint32_t bootEnd = 0;
    std::uint16_t bootSector = 0xFFFF; // 0xFFFF for a program image
    int sizeKb = 0;
    std::uint32_t fileSize = 0;
    int blocks = 0;                   // 128-byte pieces to program
    std::uint32_t eraseBlockSize = 0; // a program image's
    std::vector<std::uint8_t> bytes;  // the whole file

    bool Valid() const { return kind != SoftwareFileKind::None; }
};

// Reads a file's bytes by the rules, program image first; a refused file gives kind None.
SoftwareFile ParseSoftwareFile(std::vector<std::uint8_t> bytes);

// "Instrument type: ORV 3 (24Kb)", then a line for each part the file holds.
std::string SoftwareFileInfoText(const SoftwareFile& file);

// Reads the open file from its beginning and parses it. Returns 1 when it is a program image or
// a flash image, else 0; operating-system errors have been shown. On failure the record and the
// text are reset unless keepOnFailure is set.
int ReadSoftwareFile(FileHandle handle, bool keepOnFailure, SoftwareFile& file,
                     std::string& infoText, Prompter& prompter, OwnerHandle owner);

// Opens the file at the path and reads it as a software file. A refused file is shown as such
// (the system's text of a file that cannot be opened comes first), and the record and the text
// are reset. True when it was read.
bool LoadSoftwareFile(const std::string& path, SoftwareFile& file, std::string& infoText,
                      Prompter& prompter, OwnerHandle owner);

// The 16-bit sum of the bytes plus 0x1FE, as both kinds of image check their parts.
std::uint16_t ImageChecksum(const std::uint8_t* bytes, std::size_t count);

} // namespace pondix
