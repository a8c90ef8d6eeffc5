#include "setup/setup_session.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

namespace pondix {
namespace {

bool AskYes(CSerialComm& comm, OwnerHandle owner, int textId, PromptIcon icon) {
    return comm.GetPrompter().Ask({owner, LoadString(textId), icon, PromptButtons::YesNo,
                                   PromptCaption::AppTitle}) == PromptAnswer::Yes;
}

} // namespace

bool SetUpStateAllowed(std::uint16_t state, bool edit) {
    switch (state) {
    case kStateWaitForStart:
    case kStateNormal:
    case kStateRemoteSetUp:
    case kStateError:
        return true;
    case kStateLocalSetUp:
        return !edit;
    default:
        return false;
    }
}

bool PrepareSetUp(CSerialComm& comm, int address, bool edit, OwnerHandle owner) {
    if (edit && !AskYes(comm, owner, str::kEnterSetUpQuestion, PromptIcon::Warning))
        return false;
    StateResult state;
    {
        const auto wait = comm.GetPrompter().WaitCursor();
        state = ReadStateAndOfferStart(comm, address, reg::kState, false, owner);
    }
    if (!state.ok)
        return false;
    if (!SetUpStateAllowed(state.state, edit)) {
        comm.GetPrompter().ShowError(owner, LoadString(str::kRemoteSetUpRefused),
                                     PromptCaption::AppTitle);
        return false;
    }
    return true;
}

bool OpenSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, bool edit,
                      OwnerHandle owner) {
    if (model.Init(address, "", owner) == 0)
        return false;
    if (edit && !SendCommand(comm, address, kEnterRemoteSetUpCommand, true, "", "", owner))
        return false;
    if (model.ReadSetup(false, true, owner) != 0)
        return true;
    // Without a first read there is no sheet: an instrument left in remote set-up mode would
    // stay there until someone edits its set-up again.
    if (edit)
        (void)SendCommand(comm, address, kExitSetUpWithoutSaveCommand, false, "", "", owner);
    return false;
}

bool LeaveSetUpWithOk(CSerialComm& comm, int address, bool edit, OwnerHandle owner) {
    if (!edit)
        return true;
    if (!AskYes(comm, owner, str::kSaveAndExitQuestion, PromptIcon::Question))
        return false;
    return SendCommand(comm, address, kSaveAndExitSetUpCommand, true, "", "", owner);
}

bool LeaveSetUpWithCancel(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                          const std::function<void()>& beforeLeaving) {
    if (edit && !AskYes(comm, owner, str::kExitWithoutSaveQuestion, PromptIcon::Question))
        return false;
    if (beforeLeaving)
        beforeLeaving();
    if (!edit)
        return true;
    (void)SendCommand(comm, address, kExitSetUpWithoutSaveCommand, true, "", "", owner);
    return true;
}

bool TestSetUpLine(CSerialComm& comm, int address, OwnerHandle owner) {
    std::uint16_t value = 0;
    return comm.ReadRegisters(address, reg::kLiveBlock, 1, Exchange{1, 0, false, owner}, &value) ==
           kModbusOk;
}

} // namespace pondix
