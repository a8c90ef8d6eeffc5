#pragma once
// The controls of one set-up row as every set-up page and the batching activity dialog show it:
// the label, the read-only value, the unit and the ">>" button.
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pondix {

struct SetUpRowControls {
    QLabel* label = nullptr;
    QLineEdit* value = nullptr;
    QLabel* unit = nullptr;        // only with a unit id
    QPushButton* button = nullptr; // only with a button id
};

// Adds a row on the next line of the grid; ids that are 0 give no control.
SetUpRowControls AddSetUpRow(QWidget& owner, QGridLayout& grid, int labelId, int valueId,
                             int unitId, int buttonId);
// The columns of a grid of rows: the value stretches, the unit has room for "mV/V".
void SetUpRowColumns(QWidget& owner, QGridLayout& grid);
// The width a value has on the set-up pages, for a value field of fixed width.
int SetUpValueWidth(const QWidget& owner);

} // namespace pondix
