// The identification record of a set-up file, read from its INSTR_ID section.
#include "files/setup_file.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"

#include <cstdint>
#include <vector>

namespace pondix {
namespace {

// The field's position in CInstrumentInfo::Fields(), which also indexes the seen counts; -1 for a
// register that is not one of the fields.
int SlotOf(unsigned reg) {
    const auto& fields = CInstrumentInfo::Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (static_cast<unsigned>(fields[i].reg) == reg)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int CInstrumentInfo::ReadFromSetUpFile(CSetUpFile& file, bool show, OwnerHandle owner) {
    // Clearing first means every field comes from this file; after a failure, the fields read so
    // far stay set.
    Clear();
    std::vector<int> seen(Fields().size());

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
        // A register that is not among the fields is skipped, not refused.
        if (slot < 0)
            continue;
        SetField(static_cast<int>(reg), value);
        // A type code that maps to no known type makes the file invalid at once.
        if (reg == reg::kIdentTypeCode && typeIndex == kTypeUnknown)
            return finish(SetUpFileResult::NotValid);
        ++seen[static_cast<std::size_t>(slot)];
    }

    // In an ORV file only the fields marked inOrvFiles must be there. Every field that counts must
    // appear exactly once, so a repeated line (seen 2) also makes the file invalid.
    const bool orv = FamilyOf(typeIndex) == Family::Orv;
    bool complete = true;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!orv || Fields()[i].inOrvFiles)
            complete = complete && seen[i] == 1;
    }
    return finish(complete ? SetUpFileResult::Ok : SetUpFileResult::NotValid);
}

} // namespace pondix
