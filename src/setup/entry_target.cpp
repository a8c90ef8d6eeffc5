/*
 * Routes one entry either to the instrument over the line or into a set-up file's model, depending
 * on whether fileModel is set. For a file, the register must map to a slot of the model. The
 * slot's group must also fit the kind of value: a float never goes into a String slot, and a text
 * goes only into one.
 */
#include "setup/entry_target.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "instrument/instrument_ops.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

#include <optional>

namespace pondix {
namespace {

// The model's slot of the register; an entry for a register the file does not hold is refused.
std::optional<SlotKey> FileSlot(const CSetUpModel& model, CSerialComm& comm, int reg,
                                OwnerHandle owner) {
    // A register with no slot is reported here with its number, so the WriteFloat and WriteText
    // callers just see false.
    const std::optional<SlotKey> key = model.SlotAt(reg);
    if (!key)
        comm.GetPrompter().ShowError(
            owner, LoadStringWith(str::kFileHasNoSuchRegister, {std::to_string(reg)}));
    return key;
}

} // namespace

bool EntryTarget::WriteFloat(int reg, float value, int timeoutMs, OwnerHandle owner) const {
    if (fileModel == nullptr)
        return WriteFloatValue(comm, address, reg, value, timeoutMs, owner);
    const std::optional<SlotKey> key = FileSlot(*fileModel, comm, reg, owner);
    if (!key || key->group == SlotGroup::String)
        return false;
    fileModel->SetValue(*key, value);
    return true;
}

bool EntryTarget::WriteText(int reg, int registerCount, const std::string& text,
                            OwnerHandle owner) const {
    if (fileModel == nullptr)
        return pondix::WriteText(comm, address, reg, registerCount, text, true, owner);
    const std::optional<SlotKey> key = FileSlot(*fileModel, comm, reg, owner);
    if (!key || key->group != SlotGroup::String)
        return false;
    fileModel->SetText(*key, text);
    return true;
}

} // namespace pondix
