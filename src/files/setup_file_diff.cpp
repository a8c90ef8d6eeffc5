#include "files/setup_file_diff.h"

#include "comm/serial_comm.h"
#include "files/setup_file_families.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pondix {
namespace {

constexpr const char* kMaskedValue = "****";

// A value as a backup made now would keep it: six decimals.
float AsInFile(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return static_cast<float>(std::strtod(text, nullptr));
}

} // namespace

bool CompareSetUpFile(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                      OwnerHandle owner, std::vector<SetUpDifference>& differences) {
    differences.clear();
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    if (family == nullptr || family->makeModel == nullptr) {
        comm.GetPrompter().ShowError(owner, LoadString(str::kUnsupportedInstrument));
        return false;
    }
    const std::unique_ptr<CSetUpModel> instrument = family->makeModel(comm);
    if (instrument->Init(address, "", owner) == 0)
        return false;
    if (instrument->ReadSetup(true, true, owner) == 0) {
        comm.GetPrompter().ShowError(owner, LoadString(str::kCommunicationError));
        return false;
    }
    const CInstrumentInfo info = instrument->GetInstrumentInfo();
    RestoreFileData data;
    if (!ReadRestoreFile(file, info, owner, data, ""))
        return false;

    // The file's values in a model of their own, so that their texts follow the file's other
    // values (decimals, units) as the instrument's follow its own.
    const std::unique_ptr<CSetUpModel> filed = family->makeModel(comm);
    if (filed->Init(address, "", owner) == 0)
        return false;
    auto slotOf = [&](unsigned reg) {
        const long long r = reg;
        if (r >= info.firstNormalSetUpReg &&
            r < info.firstNormalSetUpReg + 2LL * info.numberOfNormalSetUp)
            return instrument->GetFirstNormalSlot() +
                   static_cast<int>((r - info.firstNormalSetUpReg) / 2);
        if (r >= info.firstSpecialSetUpReg &&
            r < info.firstSpecialSetUpReg + 2LL * info.numberOfSpecialSetUp)
            return instrument->GetFirstSpecialSlot() +
                   static_cast<int>((r - info.firstSpecialSetUpReg) / 2);
        return -1;
    };
    for (int slot = 0; slot < instrument->GetSlotCount(); ++slot) {
        filed->SetValue(slot, instrument->GetValue(slot));
        filed->SetSpecialText(slot, instrument->GetSpecialText(slot));
    }
    for (const RestoreValue& value : data.values) {
        const int slot = slotOf(value.reg);
        if (slot >= 0)
            filed->SetValue(slot, value.value);
    }
    for (int slot = 0; slot < instrument->GetSlotCount(); ++slot) {
        const int reg = instrument->GetSlotRegister(slot);
        if (slotOf(static_cast<unsigned>(reg)) != slot)
            continue;
        bool inFile = false;
        for (const RestoreValue& value : data.values)
            inFile = inFile || value.reg == static_cast<unsigned>(reg);
        if (!inFile || filed->GetValue(slot) == AsInFile(instrument->GetValue(slot)))
            continue;
        const bool masked = instrument->IsPasswordSlot(slot);
        differences.push_back({reg, instrument->GetLabel(slot),
                               masked ? kMaskedValue : filed->GetValueText(slot),
                               masked ? kMaskedValue : instrument->GetValueText(slot)});
    }
    return true;
}

} // namespace pondix
