/*
 * Builds one set-up row of label, read-only value, optional unit and optional ">>" button on a
 * QGridLayout, and sizes the grid's columns and value fields from the owner's font metrics.
 * AddSetUpRow is called once per row and places each row below the rows already in the grid, so
 * rows appear in call order. SetUpRowColumns is applied to the grid as a whole, and
 * SetUpValueWidth serves value fields outside such a grid.
 */
#include "setup/setup_row_view.h"

#include "platform/qt_control_ids.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pondix {
namespace {
// At least room for the longest choice texts.
constexpr int kValueWidthChars = 20;
// What a value gets on the set-up pages.
constexpr int kPageValueWidthChars = 46;
} // namespace

SetUpRowControls AddSetUpRow(QWidget& owner, QGridLayout& grid, int labelId, int valueId,
                             int unitId, int buttonId) {
    // rowCount() lies past the rows already used, so each call appends its row below them.
    const int line = grid.rowCount();
    SetUpRowControls controls;
    controls.label = SetControlId(new QLabel(&owner), labelId);
    controls.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls.value = SetControlId(new QLineEdit(&owner), valueId);
    controls.value->setReadOnly(true);
    // Tab skips the read-only value, but a click still focuses it so its text can be selected.
    controls.value->setFocusPolicy(Qt::ClickFocus);
    // For example, an average character width of 7 px gives a minimum of 140 px.
    controls.value->setMinimumWidth(controls.value->fontMetrics().averageCharWidth() *
                                    kValueWidthChars);
    grid.addWidget(controls.label, line, 0);
    grid.addWidget(controls.value, line, 1);
    // With a zero id the pointer in the result stays null, so callers must check unit and button
    // before using them.
    if (unitId != 0) {
        controls.unit = SetControlId(new QLabel(&owner), unitId);
        grid.addWidget(controls.unit, line, 2);
    }
    if (buttonId != 0) {
        controls.button = SetControlId(new QPushButton(QStringLiteral(">>"), &owner), buttonId);
        // Keeps the button from becoming the dialog's default button, which Enter would press.
        controls.button->setAutoDefault(false);
        controls.button->setMaximumWidth(
            controls.button->fontMetrics().horizontalAdvance(QStringLiteral(">>>>>")));
        grid.addWidget(controls.button, line, 3);
    }
    return controls;
}

void SetUpRowColumns(QWidget& owner, QGridLayout& grid) {
    // Only the value column takes extra width; the label, unit and button columns keep their
    // natural size.
    grid.setColumnStretch(1, 1);
    grid.setColumnMinimumWidth(2, owner.fontMetrics().horizontalAdvance(QStringLiteral("mV/V  ")));
}

int SetUpValueWidth(const QWidget& owner) {
    // For example, 7 px per character gives 322 px.
    return owner.fontMetrics().averageCharWidth() * kPageValueWidthChars;
}

} // namespace pondix
