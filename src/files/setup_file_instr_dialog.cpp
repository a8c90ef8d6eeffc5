/*
 * Builds the frame that backup and restore share: a file group with a read-only path and a select
 * button, a box of optional information, and start and Cancel buttons. Clicks on select and start
 * go to the derived dialog's OnSelectFile and OnStart; Cancel rejects. The title is made from the
 * type index and address each time the dialog is shown, so SetInstrument must run before showing.
 * ChooseSetUpFile asks through the prompter for a file of the instrument's type.
 */
#include "files/setup_file_instr_dialog.h"

#include "comm/serial_comm.h"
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

CSetUpFileInstrDialog::CSetUpFileInstrDialog(CSerialComm& comm, const Frame& frame, QWidget* parent)
    : QDialog(parent), comm_(comm), file_(comm.GetPrompter()), caption_(frame.caption) {
    auto* fileBox = new QGroupBox(frame.fileBoxTitle, this);
    pathEdit_ = SetControlId(new QLineEdit(fileBox), frame.pathId);
    // The path cannot be typed; it changes only through code.
    pathEdit_->setReadOnly(true);
    selectButton_ = SetControlId(new QPushButton(tr("&Select file"), fileBox), ctl::kSelectFile);
    auto* fileLayout = new QHBoxLayout(fileBox);
    fileLayout->addWidget(pathEdit_, 1);
    fileLayout->addWidget(selectButton_);

    auto* userBox = new QGroupBox(tr("Optional information"), this);
    userEdit_ = SetControlId(new QPlainTextEdit(userBox), ctl::kUserText);
    // Each frame decides whether the information can be typed.
    userEdit_->setReadOnly(frame.userTextReadOnly);
    userEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* userLayout = new QVBoxLayout(userBox);
    userLayout->addWidget(userEdit_);

    startButton_ = SetControlId(new QPushButton(frame.startText, this), frame.startId);
    auto* cancelButton = SetControlId(new QPushButton(tr("Cancel"), this), ctl::kCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileBox);
    // Stretch 1 gives the information box any height the dialog gains.
    layout->addWidget(userBox, 1);
    layout->addLayout(buttons);
    resize(520, 340);

    // The lambdas call the derived dialog's overrides at click time, after construction has ended.
    connect(selectButton_, &QPushButton::clicked, this, [this] { OnSelectFile(); });
    connect(startButton_, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CSetUpFileInstrDialog::~CSetUpFileInstrDialog() = default;

void CSetUpFileInstrDialog::SetInstrument(int address, int typeIndex) {
    address_ = address;
    typeIndex_ = typeIndex;
}

void CSetUpFileInstrDialog::showEvent(QShowEvent* event) {
    // Made at show time, so type and address set after construction still reach the title.
    setWindowTitle(QString::fromStdString(caption_(typeIndex_, address_)));
    QDialog::showEvent(event);
}

bool CSetUpFileInstrDialog::ChooseSetUpFile(bool save, std::string& chosen) {
    FileChoice choice;
    choice.save = save;
    if (const int ext = SetUpFileExtensionId(typeIndex_); ext != 0)
        choice.defaultExtension = LoadString(ext);
    if (const int filter = SetUpFileFilterId(typeIndex_); filter != 0)
        choice.filter = LoadString(filter);
    // The chooser starts at the dialog file's current name.
    choice.initialPath = file_.GetFileName();
    return comm_.GetPrompter().ChooseFile(ToOwnerHandle(this), choice, chosen);
}

} // namespace pondix
