/*
 * Handles the two buttons of the restore dialog: choosing a file checks it and shows its user
 * information, and starting hands the kept file to RunRestore, closing the dialog only when that
 * restore was done.
 */
#include "files/restore_instr_dialog.h"

#include "comm/serial_comm.h"
#include "files/restore.h"
#include "files/view_setup_files_dialog.h"
#include "platform/prompter.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pondix {

CRestoreInstr::CRestoreInstr(CSerialComm& comm, QWidget* parent)
    : CSetUpFileInstrDialog(comm,
                            {tr("File to restore"), ctl::kRestorePath, tr("Start &restore"),
                             ctl::kStartRestore, true, &RestoreCaption},
                            parent) {}

void CRestoreInstr::OnSelectFile() {
    std::string chosen;
    if (!ChooseSetUpFile(false, chosen))
        return;

    const auto wait = comm_.GetPrompter().WaitCursor();
    const OwnerHandle owner = ToOwnerHandle(this);
    file_.SetFileName(chosen);
    std::string info;
    bool read = file_.OpenForRead(owner, true) == SetUpFileResult::Ok;
    if (read) {
        read = file_.Validate(true, owner) == SetUpFileResult::Ok &&
               file_.ReadSection(kSectionUserInfo, owner, 0, info) == SetUpFileResult::Ok;
        file_.Close();
    }
    if (read) {
        pathEdit_->setText(QString::fromStdString(chosen));
        userEdit_->setPlainText(FileTextForDisplay(info));
        startButton_->setFocus();
    } else {
        // A file that cannot be opened, is not valid or has no readable USER_INFO section is
        // deselected, so a start meets no file and RunRestore answers NoFile.
        file_.ClearFileName();
        pathEdit_->clear();
        userEdit_->clear();
        selectButton_->setFocus();
    }
    pathEdit_->end(false);
}

void CRestoreInstr::OnStart() {
    const auto wait = comm_.GetPrompter().WaitCursor();
    switch (RunRestore(comm_, file_, typeIndex_, address_, ToOwnerHandle(this))) {
    case RestoreOutcome::Done:
        accept();
        break;
    case RestoreOutcome::NoFile:
        selectButton_->setFocus();
        break;
    // Failed and refused restores have shown their own messages and leave the dialog open for
    // another try.
    default:
        break;
    }
}

} // namespace pondix
