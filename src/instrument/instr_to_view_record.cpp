/*
 * Stores which addresses the main list watches, and maps a type index to the list's image and to
 * whether a weight is shown, both by the type's family.
 */
#include "instrument/instr_to_view_record.h"

#include "instrument/instrument_types.h"

#include <string>

namespace pondix {

void LoadSelection(SettingsStore& settings, InstrRecords& records) {
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        auto& record = records[static_cast<std::size_t>(address)];
        const int fallback = address == 1 ? 1 : 0;
        // Only a stored 1 selects; any other number counts as not selected, and the next
        // StoreSelection rewrites it as 1 or 0.
        record.selected =
            settings.GetInt(kInstrToViewSection, std::to_string(address), fallback) == 1 ? 1 : 0;
        record.skipCount = kSkipLimit;
    }
}

void StoreSelection(SettingsStore& settings, const InstrRecords& records) {
    for (int address = kFirstAddress; address <= kLastAddress; ++address)
        settings.SetInt(kInstrToViewSection, std::to_string(address),
                        records[static_cast<std::size_t>(address)].selected != 0 ? 1 : 0);
}

int ListImageOf(int typeIndex) {
    switch (FamilyOf(typeIndex)) {
    case Family::None:
        // Family::None covers kTypeUnknown, which gets no image, and any other type index in that
        // family, which gets kImageOther.
        return typeIndex == kTypeUnknown ? kImageNone : kImageOther;
    case Family::Orv:
        return kImageOrv;
    case Family::Miv:
        return kImageMiv;
    case Family::Pel:
        return kImagePel;
    case Family::Zun:
        return kImageZun;
    case Family::IoModule:
        return kImageOther;
    }
    return kImageOther;
}

bool ShowsValue(int typeIndex) {
    switch (FamilyOf(typeIndex)) {
    case Family::Orv:
    case Family::Miv:
    case Family::Pel:
    case Family::Zun:
        return true;
    default:
        return false;
    }
}

} // namespace pondix
