#pragma once
// The controls the number and text entry dialogs share.
class QDialog;
class QLineEdit;

namespace pondix {

// Lays out "New value:", the entry field 1035 and the buttons OK (1, the default) and Cancel (2)
// in the dialog, wired to its accept and reject; returns the entry field.
QLineEdit* BuildValueEntryControls(QDialog& dialog);

} // namespace pondix
