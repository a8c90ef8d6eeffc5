#pragma once
// The identification record of an instrument (read from its identification registers) or of a
// set-up file (read from the file's instrument information section).
#include "platform/owner.h"

#include <cstdint>

namespace pondix {

class CSerialComm;
class CSetUpFile;

// Identification registers: 5 floats from 40200 and 15 floats from 40370.
inline constexpr int kIdentBlock1Register = 40200;
inline constexpr int kIdentBlock1Floats = 5;
inline constexpr int kIdentBlock2Register = 40370;
inline constexpr int kIdentBlock2Floats = 15;

class CInstrumentInfo {
public:
    CInstrumentInfo() = default;
    virtual ~CInstrumentInfo() = default;
    CInstrumentInfo(const CInstrumentInfo&) = default;
    CInstrumentInfo& operator=(const CInstrumentInfo&) = default;

    void Clear() { *this = CInstrumentInfo(); }

    // 1 when both blocks were read (type index 0 and all else 0 for an unknown type), 0 on a
    // communication failure, which has been reported.
    int ReadFromInstrument(CSerialComm& comm, int address, OwnerHandle owner);
    // Reads the instrument information section of a set-up file.
    int ReadFromSetUpFile(CSetUpFile& file, bool show, OwnerHandle owner);

    float rawTypeCode = 0.0F;
    std::int32_t typeIndex = 0;
    float programNumber = 0.0F;
    float programVersion = 0.0F;
    float serialNumber = 0.0F;
    std::int32_t enabledSoftwareOptions = 0;
    std::int32_t firstBatchSetUpReg = 0;
    std::int32_t numberOfBatchSetUp = 0;
    std::int32_t firstStringSetUpReg = 0;
    std::int32_t numberOfStringSetUp = 0;
    std::int32_t firstNormalSetUpReg = 0;
    std::int32_t numberOfNormalSetUp = 0;
    std::int32_t firstSpecialSetUpReg = 0;
    std::int32_t numberOfSpecialSetUp = 0;
    std::int32_t setUpVersion = 0;
    std::int32_t setUpDataVersion = 0;
};

} // namespace pondix
