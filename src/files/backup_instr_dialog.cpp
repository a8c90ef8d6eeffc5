/*
 * CBackupInstr is the backup dialog on top of the shared set-up file dialog: OnSelectFile takes
 * the chosen file and refills the text box with a proposed text, and OnStart hands the file and
 * that text to RunBackup and reacts to its outcome.
 */
#include "files/backup_instr_dialog.h"

#include "comm/serial_comm.h"
#include "files/backup.h"
#include "platform/prompter.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

namespace pondix {

// The base class gets the title, the path control, the start button's label and id, and
// BackupCaption for its caption.
CBackupInstr::CBackupInstr(CSerialComm& comm, QWidget* parent)
    : CSetUpFileInstrDialog(comm,
                            {tr("Backup file"), ctl::kBackupPath, tr("Start &backup"),
                             ctl::kStartBackup, false, &BackupCaption},
                            parent) {}

void CBackupInstr::OnSelectFile() {
    std::string chosen;
    // A cancelled choice leaves the file and the text as they were.
    if (!ChooseSetUpFile(true, chosen))
        return;
    file_.SetFileName(chosen);
    // A new file starts a new text: the time, the instrument type and the address.
    QString info =
        QString::fromStdString(ProposedUserInfo(typeIndex_, address_, std::time(nullptr)));
    // ProposedUserInfo joins lines with CR LF; the box takes LF, and UserInfoLines accepts either.
    info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    userEdit_->setPlainText(info);
    pathEdit_->setText(QString::fromStdString(chosen));
    // The cursor goes to the end, unselected, so the file name stays in view.
    pathEdit_->end(false);
    startButton_->setFocus();
}

void CBackupInstr::OnStart() {
    // The wait cursor lasts as long as this object, through the whole backup.
    const auto wait = comm_.GetPrompter().WaitCursor();
    const BackupOutcome outcome =
        RunBackup(comm_, file_, typeIndex_, address_, userEdit_->toPlainText().toStdString(),
                  ToOwnerHandle(this));
    // Every message has already been shown by RunBackup; only focus moves, or the dialog closes on
    // Done.
    switch (outcome) {
    case BackupOutcome::Done:
        accept();
        break;
    case BackupOutcome::NoFile:
        selectButton_->setFocus();
        break;
    case BackupOutcome::BadUserText:
        userEdit_->setFocus();
        break;
    default:
        break;
    }
}

} // namespace pondix
