#pragma once
// The remote set-up protocol: the steps an instrument window takes before it opens a set-up
// sheet, the sheet's opening (identify, enter remote set-up mode, first read) and its two ways
// out (save and exit, exit without saving). Every family's sheet runs the same steps.
#include "platform/owner.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pondix {

class CSerialComm;
class CSetUpModel;
class LineRequester;
struct SetUpGroups;

// The remote set-up commands.
inline constexpr int kEnterRemoteSetUpCommand = 100;
inline constexpr int kSaveAndExitSetUpCommand = 102;
inline constexpr int kExitSetUpWithoutSaveCommand = 103;
// Asks the instrument whether the set-up may be saved; a refusal names a warning.
inline constexpr int kCheckSetUpCommand = 105;
// The batch set-up of a MIV: entered and left on their own, the values taken at once.
inline constexpr int kEnterBatchSetUpCommand = 17;
inline constexpr int kLeaveBatchSetUpCommand = 18;

enum class PageGroup;

// Whether the set-up may be shown (edit false) or edited in this instrument state. A local
// set-up on the instrument itself allows showing but not editing.
bool SetUpStateAllowed(std::uint16_t state, bool edit);

// The window's steps: in edit mode the question whether to continue, then the state check with
// its refusal. True when the sheet may run.
bool PrepareSetUp(CSerialComm& comm, int address, bool edit, OwnerHandle owner);
// The same for a family with states of its own: the question when asked, then the state check,
// where refusal gives 0 for a state that allows the action or the text id that refuses it.
bool PrepareSetUp(CSerialComm& comm, int address, bool ask,
                  const std::function<int(std::uint16_t)>& refusal, OwnerHandle owner);

// The sheet's opening: true when the sheet is to be shown. In edit mode an instrument that took
// the enter command but could not be read is told to leave remote set-up mode again. withTexts
// reads the special texts as well.
bool OpenSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, bool edit,
                      OwnerHandle owner, bool withTexts = false);
// The batching set-up's opening: batch set-up is entered unless the instrument is in it already
// (register reg::miv::kBatchSetUp), then everything is read. True only when the instrument has
// the batching option; otherwise, and after a failed read, batch set-up is left again.
bool OpenBatchSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, int batchOption,
                           OwnerHandle owner);
// Leaves batch set-up; the sheet closes whatever the outcome.
void LeaveBatchSetUp(CSerialComm& comm, int address, OwnerHandle owner);

// OK: true when the sheet may close (show mode; edit mode after a yes and a successful save).
// beforeLeaving runs once the user has agreed to save, before the instrument is told (in show
// mode at once); when it returns false nothing is sent and the sheet stays.
bool LeaveSetUpWithOk(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                      const std::function<bool()>& beforeLeaving = {});
// OK of an edit whose save the instrument checks first: after a yes the check; a refused check
// shows its warning and saves only after another yes. A check that fails otherwise is reported
// and the sheet stays. beforeLeaving runs as for LeaveSetUpWithOk, after the last yes.
bool LeaveSetUpWithCheckedSave(CSerialComm& comm, int address, OwnerHandle owner,
                               const std::function<bool()>& beforeLeaving = {});
// Cancel or close: true when the sheet may close (show mode; edit mode after a yes, whatever the
// exit command's outcome).
// beforeLeaving runs once the user has agreed to leave, before the instrument is told.
bool LeaveSetUpWithCancel(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                          const std::function<void()>& beforeLeaving = {});

// The line test of a page becoming active in show mode: one register, one retry, silent.
bool TestSetUpLine(CSerialComm& comm, int address, OwnerHandle owner);

// A page's own group read again after an entry: interactive, true on success.
bool ReadPageGroup(CSetUpModel& model, PageGroup group, OwnerHandle owner);

// The show-mode cycle of the set-up: one group per step (normal, batch without the texts,
// special without the texts, the text parameters), step 1-4 advancing after each call. A step
// whose group the instrument does not have reads nothing and gives no result; otherwise the
// result says whether the read succeeded.
std::optional<bool> ReadShowStep(CSetUpModel& model, int& step, OwnerHandle owner);
// The groups of the cycle's step, advancing it; nothing for a step without a group.
std::optional<SetUpGroups> NextShowStep(const CSetUpModel& model, int& step);

// A show-mode read made in the background: the groups are read on the line's thread (not
// interactive) from the model's read plan as it stands when asked; on the user's thread the
// model takes what came and reports a failure as its own reads do, then done gets whether the
// read succeeded and what afterSuccess found. afterSuccess (may be empty) runs on the line's
// thread right behind a read that succeeded. Without a line thread all of it runs at once.
// Nothing arrives once the requester has dropped its requests.
void RequestSetUpRead(LineRequester& requests, CSetUpModel& model, const SetUpGroups& groups,
                      OwnerHandle owner,
                      std::function<std::optional<int>(CSerialComm&)> afterSuccess,
                      std::function<void(bool ok, std::optional<int> after)> done);

} // namespace pondix
