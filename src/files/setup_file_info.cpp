// The identification record of a set-up file, read from its INSTR_ID section.
#include "files/setup_file.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_types.h"

#include <array>
#include <cstdint>

namespace pondix {
namespace {

constexpr std::array<unsigned, 15> kIdentRegisters{40200, 40202, 40204, 40208, 40370,
                                                   40372, 40374, 40376, 40378, 40380,
                                                   40382, 40384, 40386, 40394, 40396};
// An ORV instrument has no batch and no string set-up: its files need not name those registers.
constexpr std::array<unsigned, 10> kOrvIdentRegisters{40200, 40202, 40204, 40208, 40380,
                                                      40382, 40384, 40386, 40394, 40396};

int SlotOf(unsigned reg) {
    for (std::size_t i = 0; i < kIdentRegisters.size(); ++i)
        if (kIdentRegisters[i] == reg)
            return static_cast<int>(i);
    return -1;
}

// The values of a file are limited to +-99999999.99999999, well inside the integer range.
std::int32_t Truncated(float value) {
    return static_cast<std::int32_t>(value);
}

} // namespace

int CInstrumentInfo::ReadFromSetUpFile(CSetUpFile& file, bool show, OwnerHandle owner) {
    Clear();
    std::array<int, kIdentRegisters.size()> seen{};

    auto finish = [&](SetUpFileResult result) {
        if (result != SetUpFileResult::Ok && show)
            file.ShowNotValid(owner);
        return static_cast<int>(result);
    };

    SetUpFileResult result = file.FindSection(kSectionInstrId, owner);
    if (result != SetUpFileResult::Ok)
        return finish(result);

    for (;;) {
        unsigned reg = 0;
        float value = 0.0F;
        result = file.ReadValueLine(owner, reg, value);
        if (result == SetUpFileResult::EndOfSection)
            break;
        if (result != SetUpFileResult::Ok)
            return finish(result);
        const int slot = SlotOf(reg);
        if (slot < 0)
            continue;
        switch (reg) {
        case 40200:
            rawTypeCode = value;
            typeIndex = TypeIndex(static_cast<std::uint16_t>(Truncated(value)));
            if (typeIndex == kTypeUnknown)
                return finish(SetUpFileResult::NotValid);
            break;
        case 40202:
            programNumber = value;
            break;
        case 40204:
            programVersion = value;
            break;
        case 40208:
            serialNumber = value;
            break;
        case 40370:
            enabledSoftwareOptions = Truncated(value);
            break;
        case 40372:
            firstBatchSetUpReg = Truncated(value);
            break;
        case 40374:
            numberOfBatchSetUp = Truncated(value);
            break;
        case 40376:
            firstStringSetUpReg = Truncated(value);
            break;
        case 40378:
            numberOfStringSetUp = Truncated(value);
            break;
        case 40380:
            firstNormalSetUpReg = Truncated(value);
            break;
        case 40382:
            numberOfNormalSetUp = Truncated(value);
            break;
        case 40384:
            firstSpecialSetUpReg = Truncated(value);
            break;
        case 40386:
            numberOfSpecialSetUp = Truncated(value);
            break;
        case 40394:
            setUpVersion = Truncated(value);
            break;
        case 40396:
            setUpDataVersion = Truncated(value);
            break;
        default:
            break;
        }
        ++seen[static_cast<std::size_t>(slot)];
    }

    const bool orv = FamilyOf(typeIndex) == Family::Orv;
    bool complete = true;
    if (orv) {
        for (const unsigned reg : kOrvIdentRegisters)
            complete = complete && seen[static_cast<std::size_t>(SlotOf(reg))] == 1;
    } else {
        for (const int count : seen)
            complete = complete && count == 1;
    }
    return finish(complete ? SetUpFileResult::Ok : SetUpFileResult::NotValid);
}

} // namespace pondix
