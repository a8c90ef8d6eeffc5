#include "setup/value_entry_dialog.h"

#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

QLineEdit* BuildValueEntryControls(QDialog& dialog) {
    dialog.setWindowTitle(QStringLiteral("Header"));
    auto* entry = SetControlId(new QLineEdit(&dialog), ctl::kValueEntry);
    auto* buttons = new QDialogButtonBox(&dialog);
    auto* ok = SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole),
                            ctl::kOk);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
                 ctl::kCancel);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("New value:"), &dialog));
    layout->addWidget(entry);
    layout->addWidget(buttons);
    return entry;
}

} // namespace pondix
