#include "setup/float_value_to_instr_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CFloatValueToInstr::CFloatValueToInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    setWindowTitle(QStringLiteral("Header"));
    entry_ = SetControlId(new QLineEdit(this), 1035);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok =
        SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFloatValueToInstr::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFloatValueToInstr::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New value:"), this));
    layout->addWidget(entry_);
    layout->addWidget(buttons);
}

void CFloatValueToInstr::Init(int address, int reg, const std::string& caption,
                              const std::string& initialText, int timeoutMs) {
    address_ = address;
    register_ = reg;
    timeoutMs_ = timeoutMs;
    setWindowTitle(QString::fromStdString(caption));
    entry_->setText(QString::fromStdString(initialText));
    FocusEntry();
}

void CFloatValueToInstr::FocusEntry() {
    entry_->setFocus();
    entry_->selectAll();
}

void CFloatValueToInstr::accept() {
    const OwnerHandle owner = ToOwnerHandle(this);
    const EnteredValue entered =
        ParseEnteredValue(entry_->text().toStdString(), comm_.GetPrompter(), owner);
    if (!entered.ok) {
        FocusEntry();
        return;
    }
    value_ = entered.value;
    bool written = false;
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        written = WriteFloatValue(comm_, address_, register_, value_, timeoutMs_, owner);
    }
    if (!written) {
        FocusEntry();
        return;
    }
    QDialog::accept();
}

} // namespace pondix
