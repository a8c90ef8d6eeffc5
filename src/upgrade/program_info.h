#pragma once
// The 46-byte program information block that software files and instruments carry: type code,
// set-up version and set-up data version of an application program, three texts and the
// program's checksum. In an instrument it is 23 holding registers, each register's high byte
// first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pondix {

inline constexpr std::size_t kProgramInfoBytes = 46;
inline constexpr int kProgramInfoRegisters = kProgramInfoBytes / 2;

class CInstrPrgInfo {
public:
    CInstrPrgInfo() { Reset(); }
    virtual ~CInstrPrgInfo() = default;
    CInstrPrgInfo(const CInstrPrgInfo&) = default;
    CInstrPrgInfo& operator=(const CInstrPrgInfo&) = default;

    // Texts "??", checksum 0, Sv and Sd 0xFFFF, type index 0, not valid.
    void Reset();
    // Decodes a block; Sv and Sd are taken only when takeVersions is set (an application
    // program). Returns the valid flag; an invalid block leaves the record reset.
    int ParseBlock(const std::uint8_t* bytes, std::size_t length, bool takeVersions);
    // The same from registers, high byte first; a count other than 23 gives an invalid record.
    int ParseRegisters(const std::uint16_t* registers, int count, bool takeVersions);

    std::string typeName;
    std::string checksumText; // "%04X" of bytes 44-45
    std::uint16_t checksum = 0;
    std::string text3; // from byte 28
    std::string text2; // from byte 16
    std::string text1; // from byte 6: the program's name
    std::uint16_t sd = 0xFFFF;
    std::uint16_t sv = 0xFFFF;
    std::int32_t typeIndex = 0;
    std::int32_t valid = 0;
};

// "NAME (TEXT2, TEXT3, Chk=XXXX, Sv=n, Sd=n)", the versions only when withVersions is set: how a
// program is described after "Application program:" or "Boot loader program:".
std::string ProgramDescription(const CInstrPrgInfo& info, bool withVersions);

} // namespace pondix
