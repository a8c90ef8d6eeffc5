#include "files/restore_instr_dialog.h"

#include "comm/serial_comm.h"
#include "files/restore.h"
#include "files/view_setup_files_dialog.h"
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

namespace pondix {

CRestoreInstr::CRestoreInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm), file_(comm.GetPrompter()) {
    auto* fileBox = new QGroupBox(tr("File to restore"), this);
    pathEdit_ = SetControlId(new QLineEdit(fileBox), ctl::kRestorePath);
    pathEdit_->setReadOnly(true);
    selectButton_ = SetControlId(new QPushButton(tr("&Select file"), fileBox), ctl::kSelectFile);
    auto* fileLayout = new QHBoxLayout(fileBox);
    fileLayout->addWidget(pathEdit_, 1);
    fileLayout->addWidget(selectButton_);

    auto* userBox = new QGroupBox(tr("Optional information"), this);
    userEdit_ = SetControlId(new QPlainTextEdit(userBox), ctl::kUserText);
    userEdit_->setReadOnly(true);
    auto* userLayout = new QVBoxLayout(userBox);
    userLayout->addWidget(userEdit_);

    startButton_ = SetControlId(new QPushButton(tr("Start &restore"), this), ctl::kStartRestore);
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

    connect(selectButton_, &QPushButton::clicked, this, &CRestoreInstr::OnSelectFile);
    connect(startButton_, &QPushButton::clicked, this, &CRestoreInstr::OnStartRestore);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

CRestoreInstr::~CRestoreInstr() = default;

void CRestoreInstr::SetInstrument(int address, int typeIndex) {
    address_ = address;
    typeIndex_ = typeIndex;
}

void CRestoreInstr::showEvent(QShowEvent* event) {
    setWindowTitle(QString::fromStdString(RestoreCaption(typeIndex_, address_)));
    QDialog::showEvent(event);
}

void CRestoreInstr::OnSelectFile() {
    FileChoice choice;
    choice.save = false;
    if (const int ext = SetUpFileExtensionId(typeIndex_); ext != 0)
        choice.defaultExtension = LoadString(ext);
    if (const int filter = SetUpFileFilterId(typeIndex_); filter != 0)
        choice.filter = LoadString(filter);
    choice.initialPath = file_.GetFileName();
    std::string chosen;
    if (!comm_.GetPrompter().ChooseFile(ToOwnerHandle(this), choice, chosen))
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
        file_.ClearFileName();
        pathEdit_->clear();
        userEdit_->clear();
        selectButton_->setFocus();
    }
    pathEdit_->end(false);
}

void CRestoreInstr::OnStartRestore() {
    const auto wait = comm_.GetPrompter().WaitCursor();
    switch (RunRestore(comm_, file_, typeIndex_, address_, ToOwnerHandle(this))) {
    case RestoreOutcome::Done:
        accept();
        break;
    case RestoreOutcome::NoFile:
        selectButton_->setFocus();
        break;
    default:
        break;
    }
}

} // namespace pondix
