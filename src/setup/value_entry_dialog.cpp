/*
 * Lays out the entry dialogs' shared controls: a label, the line edit and a button box whose
 * accept and reject roles are wired to the dialog's own accept and reject, so subclasses
 * overriding those receive OK and Cancel. The one-argument form uses the fixed entry id and Cancel
 * text with no extra button.
 */
#include "setup/value_entry_dialog.h"

#include "platform/qt_control_ids.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

QLineEdit* BuildValueEntryControls(QDialog& dialog) {
    return BuildValueEntryControls(dialog, ctl::kValueEntry, QStringLiteral("Cancel"), nullptr)
        .entry;
}

ValueEntryControls BuildValueEntryControls(QDialog& dialog, int entryId, const QString& cancelText,
                                           QPushButton* extra) {
    // A placeholder title; both dialogs' Init sets the real caption afterwards.
    dialog.setWindowTitle(QStringLiteral("Header"));
    ValueEntryControls controls;
    controls.entry = SetControlId(new QLineEdit(&dialog), entryId);
    auto* buttons = new QDialogButtonBox(&dialog);
    controls.ok = SetControlId(
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), ctl::kOk);
    controls.cancel =
        SetControlId(buttons->addButton(cancelText, QDialogButtonBox::RejectRole), ctl::kCancel);
    if (extra != nullptr) {
        // Not auto-default and in the action role, so Return still triggers OK and clicking the
        // extra button neither accepts nor rejects the dialog.
        extra->setAutoDefault(false);
        buttons->addButton(extra, QDialogButtonBox::ActionRole);
    }
    controls.ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("New value:"), &dialog));
    layout->addWidget(controls.entry);
    layout->addWidget(buttons);
    return controls;
}

} // namespace pondix
