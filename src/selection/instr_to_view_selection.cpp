/*
 * Keeps one bool vector per entry of kAddressPages beside the records array, which is indexed
 * directly by address. Flag and SetFlag find the page with PageOf; an address on no page reads
 * false, and writes to it are ignored. LoadFlags and StoreFlags copy between the flags and each
 * record's selected field, and TakeSearchResult calls both around its replacement of records.
 */
#include "selection/instr_to_view_selection.h"

#include <algorithm>

namespace pondix {
namespace {

// The page holding the address, or -1.
int PageOf(int address) {
    for (int page = 0; page < kAddressPageCount; ++page) {
        const AddressPage& range = kAddressPages[static_cast<std::size_t>(page)];
        if (address >= range.firstAddress && address <= range.LastAddress())
            return page;
    }
    return -1;
}

} // namespace

CInstrToViewSelection::CInstrToViewSelection() {
    // Every flag starts false, with one flag per address of each page.
    for (int page = 0; page < kAddressPageCount; ++page)
        flags_[static_cast<std::size_t>(page)].assign(
            static_cast<std::size_t>(kAddressPages[static_cast<std::size_t>(page)].count), false);
}

bool CInstrToViewSelection::Flag(int address) const {
    const int page = PageOf(address);
    if (page < 0)
        return false;
    const auto& range = kAddressPages[static_cast<std::size_t>(page)];
    return flags_[static_cast<std::size_t>(page)]
                 [static_cast<std::size_t>(address - range.firstAddress)];
}

void CInstrToViewSelection::SetFlag(int address, bool on) {
    const int page = PageOf(address);
    if (page < 0)
        return;
    const auto& range = kAddressPages[static_cast<std::size_t>(page)];
    flags_[static_cast<std::size_t>(page)][static_cast<std::size_t>(address - range.firstAddress)] =
        on;
}

void CInstrToViewSelection::LoadFlags() {
    for (int address = kFirstAddress; address <= kLastAddress; ++address)
        SetFlag(address, records[static_cast<std::size_t>(address)].selected != 0);
}

void CInstrToViewSelection::StoreFlags() {
    for (int address = kFirstAddress; address <= kLastAddress; ++address)
        records[static_cast<std::size_t>(address)].selected = Flag(address) ? 1 : 0;
}

void CInstrToViewSelection::TakeSearchResult(const InstrRecords& found, int first, int last) {
    StoreFlags(); // what is ticked outside the range stays ticked
    // With first 12 and last 40, records 12..40 are replaced from found, including their selected
    // fields, while all other records keep their ticks; LoadFlags then rebuilds the flags from the
    // records.
    for (int address = std::max(first, kFirstAddress); address <= std::min(last, kLastAddress);
         ++address)
        records[static_cast<std::size_t>(address)] = found[static_cast<std::size_t>(address)];
    LoadFlags();
}

} // namespace pondix
