#pragma once
// The instruments sheet's bookkeeping: its copy of the main list's records and the selection
// flags of its three pages of addresses (1-100, 101-200, 201-247), which the pages show as check
// boxes. Only OK copies the flags back into the records.
#include "instrument/instr_to_view_record.h"

#include <array>
#include <vector>

namespace pondix {

// The addresses of one page of check boxes and the numbers of its boxes (box = base + address).
struct AddressPage {
    int firstAddress;
    int count;
    int controlBase;
    int LastAddress() const { return firstAddress + count - 1; }
    int ControlId(int address) const { return controlBase + address; }
};
inline constexpr int kAddressPageCount = 3;
inline constexpr std::array<AddressPage, kAddressPageCount> kAddressPages{{
    {1, 100, 1002},
    {101, 100, 907},
    {201, 47, 808},
}};

class CInstrToViewSelection {
public:
    CInstrToViewSelection();

    // Filled by the caller before the sheet runs.
    InstrRecords records{};
    // The addresses a search asks; kept by the caller between runs.
    int searchFirst = kFirstAddress;
    int searchLast = kLastAddress;

    // The records' selected flags into the page flags (when the sheet opens).
    void LoadFlags();
    // The page flags into the records' selected flags (after OK).
    void StoreFlags();
    // A finished or stopped search replaces the records of its range, and the flags follow the
    // addresses found: the previous selection inside the range is gone, outside it stays.
    void TakeSearchResult(const InstrRecords& found, int first = kFirstAddress,
                          int last = kLastAddress);

    bool Flag(int address) const;
    void SetFlag(int address, bool on);

private:
    // One array per page, indexed by address - the page's first address.
    std::array<std::vector<bool>, kAddressPageCount> flags_;
};

} // namespace pondix
