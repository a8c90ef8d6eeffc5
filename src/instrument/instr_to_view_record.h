#pragma once
// The main list's record of one bus address, and the choice of addresses to watch that survives
// between runs in the settings section "Instr to view".
#include "comm/bus_address.h"
#include "platform/settings_store.h"

#include <array>
#include <cstdint>

namespace pondix {

// Polls a silent address skips before it is tried again; a reset record is tried at once.
inline constexpr std::int32_t kSkipLimit = 10;

inline constexpr const char* kInstrToViewSection = "Instr to view";

class CInstrToView {
public:
    CInstrToView() = default;
    virtual ~CInstrToView() = default;
    CInstrToView(const CInstrToView&) = default;
    CInstrToView& operator=(const CInstrToView&) = default;

    // Forgets what polling learnt about the address (after new line parameters or a new
    // selection); the selection itself stays.
    void Reset() {
        valueShown = 0;
        typeIndex = 0;
        noAnswer = 1;
        skipCount = kSkipLimit;
    }

    std::int32_t valueShown = 0;
    std::int32_t selected = 0;
    std::int32_t typeIndex = 0;
    std::int32_t noAnswer = 1;
    std::int32_t skipCount = 0;
};

// Indexed by address; entry 0 is unused.
using InstrRecords = std::array<CInstrToView, kLastAddress + 1>;

// Reads the selection of every address; an address without a stored value counts as not selected,
// but for address 1, so that a first run watches address 1 only. Every skip count becomes the
// limit, so that the first pass polls every row.
void LoadSelection(SettingsStore& settings, InstrRecords& records);
// Writes the selection of every address as 1 or 0.
void StoreSelection(SettingsStore& settings, const InstrRecords& records);

// The image of the list and whether the value column is used, by type index.
enum ListImage : int {
    kImageNone = 0,
    kImageOrv = 1,
    kImageMiv = 2,
    kImagePel = 3,
    kImageOther = 4,
    kImageZun = 5,
    kListImageCount = 6
};
int ListImageOf(int typeIndex);
bool ShowsValue(int typeIndex);

} // namespace pondix
