/*
 * Runs the set-up session's steps against one instrument through CSerialComm: the preparation with
 * its question and state check, the opening with identification, entry into remote set-up and a
 * first read, and the ways out. Every question goes through the comm's prompter, and only a Yes
 * lets a step go on. A failure after the instrument has entered a set-up mode sends the matching
 * exit or leave command, so the instrument is not left in that mode. A show-mode cycle reads one
 * group per step, and RequestSetUpRead runs such a read on the line's thread and hands the result
 * to the model on the user's thread.
 */
#include "setup/setup_session.h"

#include "comm/line_requester.h"
#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"

namespace pondix {
namespace {

// Any answer other than Yes, a closed prompt included, counts as No.
bool AskYes(CSerialComm& comm, OwnerHandle owner, const std::string& text, PromptIcon icon) {
    return comm.GetPrompter().Ask({owner, text, icon, PromptButtons::YesNo,
                                   PromptCaption::AppTitle}) == PromptAnswer::Yes;
}

bool AskYes(CSerialComm& comm, OwnerHandle owner, int textId, PromptIcon icon) {
    return AskYes(comm, owner, LoadString(textId), icon);
}

} // namespace

// The four listed states allow showing and editing, a local set-up allows only showing, and any
// other value refuses both.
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

namespace {

// The question when asked, then the state read and checked: refusal gives the text that
// refuses the state, or 0.
bool PrepareWith(CSerialComm& comm, int address, bool ask,
                 const std::function<int(std::uint16_t)>& refusal, OwnerHandle owner) {
    // A No ends the preparation before anything is sent on the line.
    if (ask && !AskYes(comm, owner, str::kEnterSetUpQuestion, PromptIcon::Warning))
        return false;
    StateResult state;
    {
        // The braces keep the wait cursor to the state read, so it is over before any refusal
        // message below is shown.
        const auto wait = comm.GetPrompter().WaitCursor();
        state = ReadStateAndOfferStart(comm, address, reg::kState, false, owner);
    }
    // A failed state read returns false without a message of its own here.
    if (!state.ok)
        return false;
    if (const int refused = refusal(state.state); refused != 0) {
        comm.GetPrompter().ShowError(owner, LoadString(refused), PromptCaption::AppTitle);
        return false;
    }
    return true;
}

} // namespace

bool PrepareSetUp(CSerialComm& comm, int address, bool edit, OwnerHandle owner) {
    return PrepareWith(
        comm, address, edit,
        [edit](std::uint16_t state) {
            // Here edit also decides whether the question is asked; for example, a local set-up
            // state with edit true returns kRemoteSetUpRefused, and that text is shown.
            return SetUpStateAllowed(state, edit) ? 0 : str::kRemoteSetUpRefused;
        },
        owner);
}

bool PrepareSetUp(CSerialComm& comm, int address, bool ask,
                  const std::function<int(std::uint16_t)>& refusal, OwnerHandle owner) {
    return PrepareWith(comm, address, ask, refusal, owner);
}

bool OpenSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, bool edit,
                      OwnerHandle owner, bool withTexts) {
    // If identification fails, nothing has been sent and the instrument's mode is unchanged.
    if (!model.Init(address, "", owner))
        return false;
    if (edit && !SendCommand(comm, address, kEnterRemoteSetUpCommand, true, "", "", owner))
        return false;
    // A successful first read leaves the instrument in remote set-up until one of the Leave
    // functions sends save or exit.
    if (model.ReadSetup(withTexts, true, owner))
        return true;
    // Without a first read there is no sheet: an instrument left in remote set-up mode would
    // stay there until someone edits its set-up again.
    if (edit)
        (void)SendCommand(comm, address, kExitSetUpWithoutSaveCommand, false, "", "", owner);
    return false;
}

bool LeaveSetUpWithOk(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                      const std::function<bool()>& beforeLeaving) {
    if (edit && !AskYes(comm, owner, str::kSaveAndExitQuestion, PromptIcon::Question))
        return false;
    // When the callback returns false, nothing is sent and the sheet stays.
    if (beforeLeaving && !beforeLeaving())
        return false;
    if (!edit)
        return true;
    return SendCommand(comm, address, kSaveAndExitSetUpCommand, true, "", "", owner);
}

bool OpenBatchSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, int batchOption,
                           OwnerHandle owner) {
    if (!model.Init(address, "", owner))
        return false;
    // The same one-register read serves both the first check and the silent check after a failed
    // enter command.
    const auto readBatchSetUp = [&](const Exchange& how, std::uint16_t& value) {
        return comm.ReadRegisters(address, reg::miv::kBatchSetUp, 1, how, &value);
    };
    std::uint16_t inBatchSetUp = 0;
    const ModbusResult read = readBatchSetUp(Exchange::Interactive(owner, 2), inBatchSetUp);
    if (read != kModbusOk) {
        ReportModbusFailure(comm, read, true, owner);
        return false;
    }
    // A nonzero value means the instrument is already in batch set-up, so the enter command is
    // skipped.
    if (inBatchSetUp == 0) {
        ModbusResult entered = kModbusOk;
        {
            const auto wait = comm.GetPrompter().WaitCursor();
            entered = comm.WriteCoil(address, kEnterBatchSetUpCommand, true,
                                     Exchange::Interactive(owner));
        }
        if (entered != kModbusOk) {
            // The command may have been carried out though its answer was lost: an instrument
            // left in batch set-up is told to leave it before the failure is shown.
            std::uint16_t after = 0;
            // The check is silent, so the only message the user sees is the write failure reported
            // below.
            if (readBatchSetUp(Exchange::Silent(1), after) == kModbusOk && after != 0)
                (void)SendCommand(comm, address, kLeaveBatchSetUpCommand, false, "", "", owner);
            ReportWriteFailure(comm, address, entered, true, owner);
            return false;
        }
    }
    // Both must hold; for example, options 0x05 with batchOption 0x04 pass, while batchOption 0x02
    // sends the leave command even if the instrument was already in batch set-up before.
    if (model.ReadAll(true, owner) && (model.GetOptions() & batchOption) != 0)
        return true;
    (void)SendCommand(comm, address, kLeaveBatchSetUpCommand, true, "", "", owner);
    return false;
}

void LeaveBatchSetUp(CSerialComm& comm, int address, OwnerHandle owner) {
    (void)SendCommand(comm, address, kLeaveBatchSetUpCommand, true, "", "", owner);
}

bool LeaveSetUpWithCheckedSave(CSerialComm& comm, int address, OwnerHandle owner,
                               const std::function<bool()>& beforeLeaving) {
    if (!AskYes(comm, owner, str::kSaveAndExitQuestion, PromptIcon::Question))
        return false;
    const ModbusResult check =
        comm.WriteCoil(address, kCheckSetUpCommand, true, Exchange::Interactive(owner));
    if (check != kModbusOk) {
        // A refusal means the instrument answered and declined; any other failure is a line error
        // and keeps the sheet open.
        if (!IsRefusal(check)) {
            ReportModbusFailure(comm, check, true, owner);
            return false;
        }
        // The refusal's reason is read from the command error register and turned into a warning,
        // and a Yes saves despite it.
        std::uint16_t code = 0;
        const ModbusResult read =
            comm.ReadRegisters(address, reg::kCommandError, 1, Exchange::Interactive(owner), &code);
        if (read != kModbusOk) {
            ReportModbusFailure(comm, read, true, owner);
            return false;
        }
        if (!AskYes(comm, owner, SaveWarningText(code), PromptIcon::Question))
            return false;
    }
    if (beforeLeaving && !beforeLeaving())
        return false;
    return SendCommand(comm, address, kSaveAndExitSetUpCommand, true, "", "", owner);
}

bool LeaveSetUpWithCancel(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                          const std::function<void()>& beforeLeaving) {
    if (edit && !AskYes(comm, owner, str::kExitWithoutSaveQuestion, PromptIcon::Question))
        return false;
    // Its outcome cannot stop the exit, and it also runs in show mode.
    if (beforeLeaving)
        beforeLeaving();
    if (!edit)
        return true;
    (void)SendCommand(comm, address, kExitSetUpWithoutSaveCommand, true, "", "", owner);
    return true;
}

bool TestSetUpLine(CSerialComm& comm, int address, OwnerHandle owner) {
    std::uint16_t value = 0;
    // Only success counts; the value that was read is discarded.
    return comm.ReadRegisters(address, reg::kLiveBlock, 1, Exchange{1, 0, false, owner}, &value) ==
           kModbusOk;
}

bool ReadPageGroup(CSetUpModel& model, PageGroup group, OwnerHandle owner) {
    switch (group) {
    case PageGroup::Normal:
        return model.ReadNormal(true, owner);
    case PageGroup::Batch:
        return model.ReadBatch(false, true, owner);
    case PageGroup::Special:
        return model.ReadSpecial(false, true, owner);
    // All, and any value not listed, falls through to the full set-up read.
    case PageGroup::All:
        break;
    }
    return model.ReadSetup(false, true, owner);
}

std::optional<SetUpGroups> NextShowStep(const CSetUpModel& model, int& step) {
    const int current = step;
    // The step advances before the group is chosen, so 1→2→3→4→1; an out-of-range step such as 7
    // gives 4 next and is itself read as the text step.
    step = step % 4 + 1;
    SetUpGroups groups{.normal = false, .batch = false, .special = false, .strings = false};
    switch (current) {
    case 1:
        groups.normal = true;
        return groups;
    case 2:
        groups.batch = true;
        // A missing group still advances the step, so the next call moves on to the following
        // group.
        return model.GetBatchCount() > 0 ? std::optional(groups) : std::nullopt;
    case 3:
        groups.special = true;
        return model.GetSpecialCount() > 0 ? std::optional(groups) : std::nullopt;
    default:
        groups.strings = true;
        return model.GetStringCount() > 0 ? std::optional(groups) : std::nullopt;
    }
}

std::optional<bool> ReadShowStep(CSetUpModel& model, int& step, OwnerHandle owner) {
    const std::optional<SetUpGroups> groups = NextShowStep(model, step);
    if (!groups)
        return std::nullopt;
    return model.ReadGroups(*groups, false, owner);
}

void RequestSetUpRead(LineRequester& requests, CSetUpModel& model, const SetUpGroups& groups,
                      OwnerHandle owner,
                      std::function<std::optional<int>(CSerialComm&)> afterSuccess,
                      std::function<void(bool ok, std::optional<int> after)> done) {
    struct Read {
        SetUpReading reading;
        std::optional<int> after;
    };
    requests.Request<Read>(
        [plan = model.ReadPlan(), groups, owner,
         afterSuccess = std::move(afterSuccess)](CSerialComm& comm) {
            // Only comm and the copied plan are used on the line's thread; the model is not
            // touched there.
            Read read{FetchSetUpGroups(comm, plan, groups, false, owner), std::nullopt};
            // After a failed read, after stays empty and afterSuccess does not run.
            if (read.reading.failure == kModbusOk && afterSuccess)
                read.after = afterSuccess(comm);
            return read;
        },
        [&model, owner, done = std::move(done)](Read read) {
            const bool ok = model.TakeReading(read.reading, owner);
            // done is called even when the model rejects the reading, with ok false.
            done(ok, read.after);
        });
}

} // namespace pondix
