#include "setup/string_data_to_instr_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_owner.h"
#include "setup/value_entry_dialog.h"

#include <QLineEdit>

namespace pondix {

CStringDataToInstr::CStringDataToInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    entry_ = BuildValueEntryControls(*this);
}

void CStringDataToInstr::Init(int address, int reg, const std::string& caption,
                              const std::string& initialText, int registerCount) {
    address_ = address;
    register_ = reg;
    registerCount_ = registerCount;
    setWindowTitle(QString::fromStdString(caption));
    // The instrument keeps one byte per character.
    entry_->setText(
        QString::fromLatin1(initialText.data(), static_cast<qsizetype>(initialText.size())));
    entry_->setMaxLength(2 * registerCount);
    entry_->setFocus();
    entry_->selectAll();
}

std::string CStringDataToInstr::Text() const {
    return entry_->text().toLatin1().toStdString();
}

void CStringDataToInstr::accept() {
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        WriteText(comm_, address_, register_, registerCount_, Text(), true, ToOwnerHandle(this));
    }
    QDialog::accept();
}

} // namespace pondix
