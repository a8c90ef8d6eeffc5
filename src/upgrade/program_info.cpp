#include "upgrade/program_info.h"

#include "instrument/instrument_types.h"

#include <cstdio>
#include <vector>

namespace pondix {
namespace {

constexpr const char* kNotKnown = "??";
constexpr std::size_t kTypeAt = 0;
constexpr std::size_t kSvAt = 2;
constexpr std::size_t kSdAt = 4;
constexpr std::size_t kText1At = 6;
constexpr std::size_t kText2At = 16;
constexpr std::size_t kText3At = 28;
constexpr std::size_t kText3EndAt = 36; // must be zero, which ends every text
constexpr std::size_t kChecksumAt = 44;

// First byte high: bytes 0x12, 0x34 give 0x1234.
std::uint16_t Word(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The text from the offset up to its first zero byte.
std::string TextAt(const std::uint8_t* bytes, std::size_t at) {
    std::string text;
    // Bounded by the block's end, so a text without a zero stops there; a text with no zero before
    // the next text's offset runs on into that text's bytes.
    for (std::size_t i = at; i < kProgramInfoBytes && bytes[i] != 0; ++i)
        text += static_cast<char>(bytes[i]);
    return text;
}

} // namespace

void CInstrPrgInfo::Reset() {
    typeName = kNotKnown;
    checksumText = kNotKnown;
    checksum = 0;
    text3 = kNotKnown;
    text2 = kNotKnown;
    text1 = kNotKnown;
    sd = 0xFFFF;
    sv = 0xFFFF;
    typeIndex = 0;
    valid = 0;
}

int CInstrPrgInfo::ParseBlock(const std::uint8_t* bytes, std::size_t length, bool takeVersions) {
    Reset();
    // Any of these rejections returns 0 with the record still as Reset left it.
    if (bytes == nullptr || length != kProgramInfoBytes || bytes[kText3EndAt] != 0)
        return valid;
    // An unknown type code also rejects the block, leaving typeIndex 0.
    const int index = TypeIndex(Word(bytes, kTypeAt));
    if (index == kTypeUnknown)
        return valid;
    typeIndex = index;
    typeName = TypeName(index);
    // Otherwise Sv and Sd keep 0xFFFF from Reset.
    if (takeVersions) {
        sv = Word(bytes, kSvAt);
        sd = Word(bytes, kSdAt);
    }
    text1 = TextAt(bytes, kText1At);
    text2 = TextAt(bytes, kText2At);
    text3 = TextAt(bytes, kText3At);
    checksum = Word(bytes, kChecksumAt);
    char hex[8];
    // Checksum 0xAB gives "00AB"; the eight chars hold the four digits and the ending zero.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(checksum));
    checksumText = hex;
    valid = 1;
    return valid;
}

int CInstrPrgInfo::ParseRegisters(const std::uint16_t* registers, int count, bool takeVersions) {
    if (registers == nullptr || count != kProgramInfoRegisters) {
        Reset();
        return valid;
    }
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        // Register 0x4142 becomes bytes 0x41 then 0x42.
        bytes.push_back(static_cast<std::uint8_t>(registers[i] >> 8));
        bytes.push_back(static_cast<std::uint8_t>(registers[i] & 0xFF));
    }
    return ParseBlock(bytes.data(), bytes.size(), takeVersions);
}

std::string ProgramDescription(const CInstrPrgInfo& info, bool withVersions) {
    std::string text =
        info.text1 + " (" + info.text2 + ", " + info.text3 + ", Chk=" + info.checksumText;
    if (withVersions)
        text += ", Sv=" + std::to_string(info.sv) + ", Sd=" + std::to_string(info.sd);
    return text + ")";
}

} // namespace pondix
