#include "selection/select_addr.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "resources/string_table.h"

namespace pondix {

int IdentifySelectedInstrument(CSerialComm& comm, int address, OwnerHandle owner) {
    Prompter& prompter = comm.GetPrompter();
    TypeIndexResult type;
    {
        const auto wait = prompter.WaitCursor();
        type = ReadTypeIndex(comm, address, kTypeRegister, owner);
    }
    if (!type.ok)
        return kTypeUnknown;
    if (type.typeIndex == kTypeUnknown)
        prompter.ShowError(owner, LoadString(10673), PromptCaption::AppTitle);
    return type.typeIndex;
}

} // namespace pondix
