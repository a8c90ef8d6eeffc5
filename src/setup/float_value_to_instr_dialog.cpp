/*
 * Number entry dialog. Init sets the target register, caption, starting text and timeout, and
 * selects the text. OK parses the text, then writes it as one float through EntryTarget, either to
 * the instrument or into the set-up file model given by WriteIntoFile. A bad number or a failed
 * write keeps the dialog open with the text selected.
 */
#include "setup/float_value_to_instr_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "platform/qt_owner.h"
#include "setup/entry_target.h"
#include "setup/value_entry_dialog.h"

#include <QLineEdit>

namespace pondix {

CFloatValueToInstr::CFloatValueToInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    entry_ = BuildValueEntryControls(*this);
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
    // value_ is set before the write, so after a failed write Value() already holds the refused
    // number.
    value_ = entered.value;
    bool written = false;
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        written = EntryTarget{comm_, address_, fileModel_}.WriteFloat(register_, value_, timeoutMs_,
                                                                      owner);
    }
    if (!written) {
        FocusEntry();
        return;
    }
    QDialog::accept();
}

} // namespace pondix
