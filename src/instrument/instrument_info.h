#pragma once
// The identification record of an instrument (read from its identification registers) or of a
// set-up file (read from the file's instrument information section).
#include "platform/owner.h"

#include <cstdint>
#include <vector>

namespace pondix {

class CSerialComm;
class CSetUpFile;
class CInstrumentInfo;
struct IdentField;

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

    // The identification fields in register order.
    static const std::vector<IdentField>& Fields();
    // Stores the float read at reg into its field; the type code also sets the type index. False
    // for a register that is not an identification field.
    bool SetField(int reg, float value);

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

// One field of the identification: the float at reg becomes a float of the record or, truncated
// towards zero, an integer. The same table reads an instrument and a set-up file.
struct IdentField {
    int reg;
    float CInstrumentInfo::*floatField;      // or nullptr
    std::int32_t CInstrumentInfo::*intField; // or nullptr
    bool inOrvFiles;                         // an ORV file has no batch and string set-up
};

} // namespace pondix
