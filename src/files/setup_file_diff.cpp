#include "files/setup_file_diff.h"

#include "comm/serial_comm.h"
#include "files/setup_file_families.h"
#include "instrument/read_text.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

#include <algorithm>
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
    if (!instrument->Init(address, "", owner))
        return false;
    if (!instrument->ReadSetup(true, true, owner)) {
        comm.GetPrompter().ShowError(owner, LoadString(str::kCommunicationError));
        return false;
    }
    const CInstrumentInfo info = instrument->GetInstrumentInfo();
    RestoreFileData data;
    if (!ReadRestoreFile(file, info, owner, data, ""))
        return false;
    // Only a file the restore would take is compared, refused with the restore's message: the
    // registers of another family or type mean other parameters. Nothing is written here, so the
    // other type that the restore takes after a question is compared without one.
    if (data.info.typeIndex != typeIndex &&
        (family->askedFileType == 0 || data.info.typeIndex != family->askedFileType)) {
        comm.GetPrompter().ShowError(owner, LoadString(family->wrongFileId));
        return false;
    }

    // The file's values in a model of their own, so that their texts follow the file's other
    // values (decimals, units) as the instrument's follow its own.
    const std::unique_ptr<CSetUpModel> filed = family->makeModel(comm);
    if (!filed->Init(address, "", owner))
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
        // A slot the type does not use is kept in the file as "Not used" with 0, and the
        // instrument's pages do not show it.
        if (slotOf(static_cast<unsigned>(reg)) != slot || slot == family->notUsedSlot)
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

    // The batch group (the MIV's activities), its labels with the activity number.
    const int batchSlots = std::min(instrument->GetBatchCount(), instrument->GetBatchSlotCount());
    for (int slot = 0; slot < batchSlots; ++slot)
        filed->SetBatchValue(slot, instrument->GetBatchValue(slot));
    std::vector<int> batchInFile;
    for (const RestoreValue& value : data.values) {
        const long long offset = static_cast<long long>(value.reg) - instrument->GetFirstBatchReg();
        if (offset >= 0 && offset % 2 == 0 && offset / 2 < batchSlots) {
            const int slot = static_cast<int>(offset / 2);
            filed->SetBatchValue(slot, value.value);
            batchInFile.push_back(slot);
        }
    }
    std::sort(batchInFile.begin(), batchInFile.end());
    batchInFile.erase(std::unique(batchInFile.begin(), batchInFile.end()), batchInFile.end());
    for (const int slot : batchInFile) {
        if (filed->GetBatchValue(slot) == AsInFile(instrument->GetBatchValue(slot)))
            continue;
        differences.push_back(
            {instrument->GetBatchSlotRegister(slot), instrument->GetBatchLabel(slot, true),
             filed->GetBatchValueText(slot), instrument->GetBatchValueText(slot)});
    }

    // The text parameters, compared without the blanks that pad them in the instrument.
    const int stringSlots =
        std::min(instrument->GetStringCount(), instrument->GetStringSlotCount());
    for (const RestoreText& text : data.texts) {
        const long long offset = static_cast<long long>(text.reg) - instrument->GetFirstStringReg();
        if (offset < 0 || offset % kStringRegisters != 0 ||
            offset / kStringRegisters >= stringSlots)
            continue;
        const int slot = static_cast<int>(offset / kStringRegisters);
        const std::string inFile = WithoutTrailingBlanks(text.text);
        const std::string inInstrument = WithoutTrailingBlanks(instrument->GetStringValue(slot));
        if (inFile != inInstrument)
            differences.push_back({static_cast<int>(text.reg), instrument->GetStringLabel(slot),
                                   inFile, inInstrument});
    }
    std::stable_sort(
        differences.begin(), differences.end(),
        [](const SetUpDifference& a, const SetUpDifference& b) { return a.reg < b.reg; });
    return true;
}

} // namespace pondix
