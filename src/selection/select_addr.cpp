/*
 * Identifies the instrument at the chosen address by reading its type register. The choice is
 * refused when the read fails or the type is unknown.
 */
#include "selection/select_addr.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace pondix {

bool CSelectAddr::Identify(CSerialComm& comm, OwnerHandle owner) {
    Prompter& prompter = comm.GetPrompter();
    TypeIndexResult type;
    {
        // The wait cursor lasts only for this block, so it is gone before the unknown-type message
        // below is shown.
        const auto wait = prompter.WaitCursor();
        type = ReadTypeIndex(comm, address, reg::kType, owner);
    }
    typeIndex = type.typeIndex;
    if (!type.ok)
        return false;
    if (typeIndex == kTypeUnknown) {
        prompter.ShowError(owner, LoadString(str::kUnsupportedInstrument), PromptCaption::AppTitle);
        return false;
    }
    return true;
}

} // namespace pondix
