#include "files/backup_instr_dialog.h"

#include "comm/serial_comm.h"
#include "files/backup.h"
#include "platform/prompter.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

namespace pondix {

CBackupInstr::CBackupInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm), file_(comm.GetPrompter()) {
    auto* fileBox = new QGroupBox(tr("Backup file"), this);
    pathEdit_ = SetControlId(new QLineEdit(fileBox), ctl::kBackupPath);
    pathEdit_->setReadOnly(true);
    selectButton_ = SetControlId(new QPushButton(tr("&Select file"), fileBox), ctl::kSelectFile);
    auto* fileLayout = new QHBoxLayout(fileBox);
    fileLayout->addWidget(pathEdit_, 1);
    fileLayout->addWidget(selectButton_);

    auto* userBox = new QGroupBox(tr("Optional information"), this);
    userEdit_ = SetControlId(new QPlainTextEdit(userBox), ctl::kUserText);
    userEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* userLayout = new QVBoxLayout(userBox);
    userLayout->addWidget(userEdit_);

    startButton_ = SetControlId(new QPushButton(tr("Start &backup"), this), ctl::kStartBackup);
    cancelButton_ = SetControlId(new QPushButton(tr("Cancel"), this), ctl::kCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileBox);
    layout->addWidget(userBox, 1);
    layout->addLayout(buttons);
    resize(520, 340);

    connect(selectButton_, &QPushButton::clicked, this, &CBackupInstr::OnSelectFile);
    connect(startButton_, &QPushButton::clicked, this, &CBackupInstr::OnStartBackup);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

CBackupInstr::~CBackupInstr() = default;

void CBackupInstr::SetInstrument(int address, int typeIndex) {
    address_ = address;
    typeIndex_ = typeIndex;
}

void CBackupInstr::showEvent(QShowEvent* event) {
    setWindowTitle(QString::fromStdString(BackupCaption(typeIndex_, address_)));
    QDialog::showEvent(event);
}

void CBackupInstr::OnSelectFile() {
    FileChoice choice;
    choice.save = true;
    if (const int ext = SetUpFileExtensionId(typeIndex_); ext != 0)
        choice.defaultExtension = LoadString(ext);
    if (const int filter = SetUpFileFilterId(typeIndex_); filter != 0)
        choice.filter = LoadString(filter);
    choice.initialPath = file_.GetFileName();
    std::string chosen;
    if (!comm_.GetPrompter().ChooseFile(ToOwnerHandle(this), choice, chosen))
        return;
    file_.SetFileName(chosen);
    // A new file starts a new text: the time, the instrument type and the address.
    QString info =
        QString::fromStdString(ProposedUserInfo(typeIndex_, address_, std::time(nullptr)));
    info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    userEdit_->setPlainText(info);
    pathEdit_->setText(QString::fromStdString(chosen));
    pathEdit_->end(false);
    startButton_->setFocus();
}

void CBackupInstr::OnStartBackup() {
    const auto wait = comm_.GetPrompter().WaitCursor();
    const BackupOutcome outcome =
        RunBackup(comm_, file_, typeIndex_, address_, userEdit_->toPlainText().toStdString(),
                  ToOwnerHandle(this));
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
