#pragma once
// The remote set-up protocol: the steps an instrument window takes before it opens a set-up
// sheet, the sheet's opening (identify, enter remote set-up mode, first read) and its two ways
// out (save and exit, exit without saving). Every family's sheet runs the same steps.
#include "platform/owner.h"

#include <cstdint>
#include <functional>

namespace pondix {

class CSerialComm;
class CSetUpModel;

// The remote set-up commands.
inline constexpr int kEnterRemoteSetUpCommand = 100;
inline constexpr int kSaveAndExitSetUpCommand = 102;
inline constexpr int kExitSetUpWithoutSaveCommand = 103;

// Whether the set-up may be shown (edit false) or edited in this instrument state. A local
// set-up on the instrument itself allows showing but not editing.
bool SetUpStateAllowed(std::uint16_t state, bool edit);

// The window's steps: in edit mode the question whether to continue, then the state check with
// its refusal. True when the sheet may run.
bool PrepareSetUp(CSerialComm& comm, int address, bool edit, OwnerHandle owner);

// The sheet's opening: true when the sheet is to be shown. In edit mode an instrument that took
// the enter command but could not be read is told to leave remote set-up mode again.
bool OpenSetUpSession(CSetUpModel& model, CSerialComm& comm, int address, bool edit,
                      OwnerHandle owner);

// OK: true when the sheet may close (show mode; edit mode after a yes and a successful save).
bool LeaveSetUpWithOk(CSerialComm& comm, int address, bool edit, OwnerHandle owner);
// Cancel or close: true when the sheet may close (show mode; edit mode after a yes, whatever the
// exit command's outcome).
// beforeLeaving runs once the user has agreed to leave, before the instrument is told.
bool LeaveSetUpWithCancel(CSerialComm& comm, int address, bool edit, OwnerHandle owner,
                          const std::function<void()>& beforeLeaving = {});

// The line test of a page becoming active in show mode: one register, one retry, silent.
bool TestSetUpLine(CSerialComm& comm, int address, OwnerHandle owner);

} // namespace pondix
