/*
 * Modal address prompt. The constructor builds the address field, prefilled with the held
 * CSelectAddr's default address, plus OK and Cancel. accept() parses the text within the bus
 * address range and then has CSelectAddr identify the instrument there. The dialog closes only
 * when both steps succeed; otherwise it keeps the field focused and selected for another try.
 */
#include "selection/select_addr_dialog.h"

#include "comm/bus_address.h"
#include "comm/serial_comm.h"
#include "instrument/field_entry.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CSelectAddrDialog::CSelectAddrDialog(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm) {
    setWindowTitle(QStringLiteral("Select instrument"));
    addressField_ = SetControlId(new QLineEdit(this), ctl::kAddressField);
    addressField_->setText(QString::number(select_.address));

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole),
                            ctl::kOk);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
                 ctl::kCancel);
    ok->setDefault(true);
    // The accepted signal goes to the overridden accept(), so OK runs the address and instrument
    // checks instead of closing the dialog directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectAddrDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectAddrDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Enter instrument address:"), this));
    row->addWidget(addressField_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    addressField_->setFocus();
}

void CSelectAddrDialog::accept() {
    const OwnerHandle owner = ToOwnerHandle(this);
    const auto address = TakeWholeNumber(addressField_->text().toStdString(), kFirstAddress,
                                         kLastAddress, comm_.GetPrompter(), owner);
    // When there is no parsed number, the stored address stays unchanged and control falls through
    // to refocus the field.
    if (address) {
        select_.address = static_cast<int>(*address);
        if (select_.Identify(comm_, owner)) {
            QDialog::accept();
            return;
        }
    }
    // Reached on any refusal. Selecting the whole text lets the user type the next address
    // straight over it.
    addressField_->setFocus();
    addressField_->selectAll();
}

} // namespace pondix
