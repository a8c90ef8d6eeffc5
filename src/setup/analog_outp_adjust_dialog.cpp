/*
 * Lets the user try values on a forced analogue output. Init loads the register, the force
 * register and the starting value. DoModal writes that value before showing anything. Editing the
 * entry sets changed_ and enables Apply now, which parses the entry and writes it; OK writes only
 * a change not yet applied. Every exit runs through Finish, which writes 0.0 to the force register
 * and accepts only if some write succeeded, as recorded in applied_.
 */
#include "setup/analog_outp_adjust_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/field_entry.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "setup/value_entry_dialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace pondix {

CAnalogOutpAdjust::CAnalogOutpAdjust(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    apply_ = SetControlId(new QPushButton(QStringLiteral("Apply now"), this), ctl::kApplyNow);
    entry_ =
        BuildValueEntryControls(*this, ctl::kValueEntry, QStringLiteral("Close"), apply_).entry;
    apply_->setEnabled(false);
    connect(apply_, &QPushButton::clicked, this, &CAnalogOutpAdjust::OnApplyNow);
    // This fires on every text change, including the setText in Init, which is why Init clears
    // changed_ and disables the button afterwards.
    connect(entry_, &QLineEdit::textChanged, this, [this] {
        changed_ = true;
        apply_->setEnabled(true);
    });
}

void CAnalogOutpAdjust::Init(int address, int reg, int forceReg, const std::string& caption,
                             int initialValue) {
    address_ = address;
    register_ = reg;
    forceRegister_ = forceReg;
    value_ = initialValue;
    setWindowTitle(QString::fromStdString(caption));
    entry_->setText(QString::number(initialValue));
    changed_ = false;
    apply_->setEnabled(false);
}

int CAnalogOutpAdjust::DoModal() {
    // When this first write fails, Rejected is returned without ever showing the dialog.
    if (!WriteValue())
        return Rejected;
    FocusEntry();
    return exec();
}

void CAnalogOutpAdjust::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible)
        FocusEntry();
}

void CAnalogOutpAdjust::FocusEntry() {
    entry_->setFocus();
    // Clearing the selection and then moving to the end leaves the caret after the last digit with
    // nothing selected.
    entry_->deselect();
    entry_->end(false);
}

bool CAnalogOutpAdjust::TakeValue() {
    const auto value =
        TakeInteger(entry_->text().toStdString(), comm_.GetPrompter(), ToOwnerHandle(this));
    if (!value)
        return false;
    value_ = *value;
    return true;
}

bool CAnalogOutpAdjust::WriteValue() {
    const auto wait = comm_.GetPrompter().WaitCursor();
    // The entered whole number is sent as a float, with timeout 0.
    return WriteFloatValue(comm_, address_, register_, static_cast<float>(value_), 0,
                           ToOwnerHandle(this));
}

void CAnalogOutpAdjust::OnApplyNow() {
    if (!TakeValue())
        return;
    if (WriteValue()) {
        applied_ = true;
        changed_ = false;
        apply_->setEnabled(false);
    }
    FocusEntry();
}

void CAnalogOutpAdjust::ResetForce() {
    const float zero = 0.0F;
    (void)comm_.WriteFloats(address_, forceRegister_, 1, Exchange::Interactive(ToOwnerHandle(this)),
                            &zero);
}

void CAnalogOutpAdjust::Finish() {
    ResetForce();
    if (applied_)
        QDialog::accept();
    else
        QDialog::reject();
}

void CAnalogOutpAdjust::accept() {
    // A bad number keeps the dialog open. If nothing changed since the last successful write, the
    // value is only parsed and not written again.
    if (!TakeValue())
        return;
    if (changed_) {
        if (!WriteValue()) {
            FocusEntry();
            return;
        }
        applied_ = true;
        changed_ = false;
    }
    Finish();
}

void CAnalogOutpAdjust::reject() {
    Finish();
}

} // namespace pondix
