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
#include <optional>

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
    for (int slot = 0; slot < instrument->GetSlotCount(); ++slot) {
        filed->SetValue(slot, instrument->GetValue(slot));
        filed->SetSpecialText(slot, instrument->GetSpecialText(slot));
    }
    const int batchSlots = std::min(instrument->GetBatchCount(), instrument->GetBatchSlotCount());
    for (int slot = 0; slot < batchSlots; ++slot) {
        const SlotKey key{SlotGroup::Batch, slot};
        filed->SetValue(key, instrument->GetValue(key));
    }
    // The value and batch slots the file holds, each once, in register order.
    std::vector<SlotKey> filedSlots;
    for (const RestoreValue& value : data.values) {
        const std::optional<SlotKey> key = instrument->SlotAt(static_cast<int>(value.reg));
        if (!key || key->group == SlotGroup::String)
            continue;
        filed->SetValue(*key, value.value);
        filedSlots.push_back(*key);
    }
    const auto byRegister = [&](const SlotKey& a, const SlotKey& b) {
        return instrument->GetSlotRegister(a) < instrument->GetSlotRegister(b);
    };
    std::sort(filedSlots.begin(), filedSlots.end(), byRegister);
    filedSlots.erase(std::unique(filedSlots.begin(), filedSlots.end()), filedSlots.end());
    for (const SlotKey& key : filedSlots) {
        // A slot the type does not use is kept in the file as "Not used" with 0, and the
        // instrument's pages do not show it.
        if (key == SlotKey{family->notUsedSlot} ||
            filed->GetValue(key) == AsInFile(instrument->GetValue(key)))
            continue;
        // The labels of the batch group (the MIV's activities) carry the activity number.
        const bool masked = instrument->IsPasswordSlot(key);
        differences.push_back({instrument->GetSlotRegister(key), instrument->GetLabel(key, true),
                               masked ? kMaskedValue : filed->GetValueText(key),
                               masked ? kMaskedValue : instrument->GetValueText(key)});
    }

    // The text parameters, compared without the blanks that pad them in the instrument.
    for (const RestoreText& text : data.texts) {
        const std::optional<SlotKey> key = instrument->SlotAt(static_cast<int>(text.reg));
        if (!key || key->group != SlotGroup::String)
            continue;
        const std::string inFile = WithoutTrailingBlanks(text.text);
        const std::string inInstrument = WithoutTrailingBlanks(instrument->GetValueText(*key));
        if (inFile != inInstrument)
            differences.push_back(
                {static_cast<int>(text.reg), instrument->GetLabel(*key), inFile, inInstrument});
    }
    std::stable_sort(
        differences.begin(), differences.end(),
        [](const SetUpDifference& a, const SetUpDifference& b) { return a.reg < b.reg; });
    return true;
}

} // namespace pondix
