/*
 * Runs the MIV set-up property sheet on top of the generic sheet, using the MIV model, the eleven
 * MIV pages and a scheme of half-second group ticks. In batching-only mode, it opens a batch
 * set-up session instead of the normal one and keeps only the batching page. It also hides Cancel
 * there and leaves batch set-up on both OK and Cancel. Outside that mode, every handler defers to
 * CSetUpPropSheet.
 */
#include "setup/miv_setup_sheet.h"

#include "instrument/instrument_types.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_pages.h"
#include "setup/setup_session.h"

#include <QPushButton>

namespace pondix {
namespace {

// One group per tick every half second; the opening read takes the special texts; a save is
// checked by the instrument first.
constexpr SetUpSheetScheme kMivScheme = {500, true, true, true};

} // namespace

// Batching-only mode is possible only while editing; a view-only sheet always shows every page.
CMivSetUpPropSheet::CMivSetUpPropSheet(CSerialComm& comm, int address, bool edit, bool batchingOnly,
                                       QWidget* parent)
    : CSetUpPropSheet(comm, std::make_unique<CMivSetup>(comm), MivSetUpPages(),
                      str::kMivSetUpCaption, kTypeMiv3, address, edit, parent, kMivScheme),
      batchingOnly_(edit && batchingOnly) {}

bool CMivSetUpPropSheet::OpenSession() {
    if (!batchingOnly_)
        return CSetUpPropSheet::OpenSession();
    // Opens the batch session, which needs the batching option.
    return OpenBatchSetUpSession(Model(), Comm(), Address(), kMivOptionBatching,
                                 ToOwnerHandle(this));
}

void CMivSetUpPropSheet::OnInitSheet() {
    if (!batchingOnly_) {
        CSetUpPropSheet::OnInitSheet();
        return;
    }
    SetCaption(EditMode() ? str::kEditBatchSetUp : str::kShowBatchSetUp);
    CancelButton()->hide();
    KeepPages([](const SetUpPageDef& def) { return def.batching; });
    SetActivePage(0);
}

bool CMivSetUpPropSheet::OnOK() {
    if (!batchingOnly_)
        return CSetUpPropSheet::OnOK();
    // If the active page can't be left, OK returns false, so the sheet stays open and batch set-up
    // is not left.
    if (!LeaveActivePage())
        return false;
    LeaveBatchSetUp(Comm(), Address(), ToOwnerHandle(this));
    return true;
}

bool CMivSetUpPropSheet::OnCancel() {
    if (!batchingOnly_)
        return CSetUpPropSheet::OnCancel();
    // Cancel always leaves batch set-up and closes.
    LeaveBatchSetUp(Comm(), Address(), ToOwnerHandle(this));
    return true;
}

} // namespace pondix
