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

// The instrument's set-up, every group with the special texts; null after a failure was shown.
std::unique_ptr<CSetUpModel> ReadInstrumentSetUp(CSerialComm& comm, const SetUpFileFamily& family,
                                                 int address, OwnerHandle owner) {
    std::unique_ptr<CSetUpModel> instrument = family.makeModel(comm);
    if (!instrument->Init(address, "", owner))
        return nullptr;
    if (!instrument->ReadSetup(true, true, owner)) {
        comm.GetPrompter().ShowError(owner, LoadString(str::kCommunicationError));
        return nullptr;
    }
    return instrument;
}

// Reads the file as the restore would, and takes only a file the restore would take, refused with
// the restore's message: the registers of another family or type mean other parameters. Nothing
// is written here, so the other type that the restore takes after a question is compared without
// one.
bool ReadComparedFile(CSerialComm& comm, CSetUpFile& file, const SetUpFileFamily& family,
                      int typeIndex, const CInstrumentInfo& instr, OwnerHandle owner,
                      RestoreFileData& data) {
    if (!ReadRestoreFile(file, instr, owner, data, ""))
        return false;
    if (data.info.typeIndex != typeIndex &&
        (family.askedFileType == 0 || data.info.typeIndex != family.askedFileType)) {
        comm.GetPrompter().ShowError(owner, LoadString(family.wrongFileId));
        return false;
    }
    return true;
}

// The instrument's values with the file's in their place, so that the texts of the file's values
// follow its other values (decimals, units) as the instrument's follow its own. slots receives the
// value and batch slots the file holds, each once, in register order.
void TakeFileValues(const CSetUpModel& instrument, const RestoreFileData& data, CSetUpModel& filed,
                    std::vector<SlotKey>& slots) {
    for (int slot = 0; slot < instrument.GetSlotCount(); ++slot) {
        filed.SetValue(slot, instrument.GetValue(slot));
        filed.SetSpecialText(slot, instrument.GetSpecialText(slot));
    }
    const int batchSlots = std::min(instrument.GetBatchCount(), instrument.GetBatchSlotCount());
    for (int slot = 0; slot < batchSlots; ++slot) {
        const SlotKey key{SlotGroup::Batch, slot};
        filed.SetValue(key, instrument.GetValue(key));
    }
    slots.clear();
    for (const RestoreValue& value : data.values) {
        const std::optional<SlotKey> key = instrument.SlotAt(static_cast<int>(value.reg));
        if (!key || key->group == SlotGroup::String)
            continue;
        filed.SetValue(*key, value.value);
        slots.push_back(*key);
    }
    const auto byRegister = [&](const SlotKey& a, const SlotKey& b) {
        return instrument.GetSlotRegister(a) < instrument.GetSlotRegister(b);
    };
    std::sort(slots.begin(), slots.end(), byRegister);
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
}

// The values of the file's slots that differ, labelled as the instrument's pages label them (a
// batch slot of the MIV's activities with the activity number).
void CompareValues(const CSetUpModel& instrument, const CSetUpModel& filed,
                   const std::vector<SlotKey>& slots, int notUsedSlot,
                   std::vector<SetUpDifference>& differences) {
    for (const SlotKey& key : slots) {
        // A slot the type does not use is kept in the file as "Not used" with 0, and the
        // instrument's pages do not show it.
        if (key == SlotKey{notUsedSlot} ||
            filed.GetValue(key) == AsInFile(instrument.GetValue(key)))
            continue;
        const bool masked = instrument.IsPasswordSlot(key);
        differences.push_back({instrument.GetSlotRegister(key), instrument.GetLabel(key, true),
                               masked ? kMaskedValue : filed.GetValueText(key),
                               masked ? kMaskedValue : instrument.GetValueText(key)});
    }
}

// The text parameters that differ, compared without the blanks that pad them in the instrument.
void CompareTexts(const CSetUpModel& instrument, const RestoreFileData& data,
                  std::vector<SetUpDifference>& differences) {
    for (const RestoreText& text : data.texts) {
        const std::optional<SlotKey> key = instrument.SlotAt(static_cast<int>(text.reg));
        if (!key || key->group != SlotGroup::String)
            continue;
        const std::string inFile = WithoutTrailingBlanks(text.text);
        const std::string inInstrument = WithoutTrailingBlanks(instrument.GetValueText(*key));
        if (inFile != inInstrument)
            differences.push_back(
                {static_cast<int>(text.reg), instrument.GetLabel(*key), inFile, inInstrument});
    }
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
    const std::unique_ptr<CSetUpModel> instrument =
        ReadInstrumentSetUp(comm, *family, address, owner);
    if (instrument == nullptr)
        return false;
    RestoreFileData data;
    if (!ReadComparedFile(comm, file, *family, typeIndex, instrument->GetInstrumentInfo(), owner,
                          data))
        return false;
    const std::unique_ptr<CSetUpModel> filed = family->makeModel(comm);
    if (!filed->Init(address, "", owner))
        return false;
    std::vector<SlotKey> slots;
    TakeFileValues(*instrument, data, *filed, slots);
    CompareValues(*instrument, *filed, slots, family->notUsedSlot, differences);
    CompareTexts(*instrument, data, differences);
    std::stable_sort(
        differences.begin(), differences.end(),
        [](const SetUpDifference& a, const SetUpDifference& b) { return a.reg < b.reg; });
    return true;
}

} // namespace pondix
