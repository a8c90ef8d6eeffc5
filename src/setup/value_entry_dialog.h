#pragma once
// The controls the number and text entry dialogs share.
#include "resources/control_ids.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QString;

namespace pondix {

// Lays out "New value:", the entry field 1035 and the buttons OK (1, the default) and Cancel (2)
// in the dialog, wired to its accept and reject; returns the entry field.
QLineEdit* BuildValueEntryControls(QDialog& dialog);

struct ValueEntryControls {
    QLineEdit* entry = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
// The same with the entry field's number, the text of button 2 and an extra button of the
// dialog's own beside OK and button 2 (not wired).
ValueEntryControls BuildValueEntryControls(QDialog& dialog, int entryId, const QString& cancelText,
                                           QPushButton* extra);

} // namespace pondix
