#include "setup/string_data_to_instr_dialog.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "instrument/code_page_codec.h"
#include "instrument/instrument_ops.h"
#include "platform/prompter.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "setup/entry_target.h"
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
    entry_->setText(QString::fromStdString(initialText));
    // The instrument keeps one byte of its code page per character, and every character the
    // entry lets through (the others are refused at OK) is one such byte.
    entry_->setMaxLength(2 * registerCount);
    entry_->setFocus();
    entry_->selectAll();
}

std::string CStringDataToInstr::Text() const {
    return entry_->text().toStdString();
}

void CStringDataToInstr::accept() {
    // A character the instrument cannot hold is refused before anything is written.
    const CodePageBytes bytes = ToCodePage(Text());
    if (!bytes.Ok()) {
        comm_.GetPrompter().ShowError(
            ToOwnerHandle(this), LoadStringWith(str::kCharacterNotInCodePage, {bytes.refused}));
        entry_->setFocus();
        return;
    }
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        EntryTarget{comm_, address_, fileModel_}.WriteText(register_, registerCount_, Text(),
                                                           ToOwnerHandle(this));
    }
    QDialog::accept();
}

} // namespace pondix
