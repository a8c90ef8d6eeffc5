#include "setup/string_data_to_instr_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CStringDataToInstr::CStringDataToInstr(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    setWindowTitle(QStringLiteral("Header"));
    entry_ = SetControlId(new QLineEdit(this), 1035);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok =
        SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStringDataToInstr::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStringDataToInstr::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New value:"), this));
    layout->addWidget(entry_);
    layout->addWidget(buttons);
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
