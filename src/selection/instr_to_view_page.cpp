/*
 * Builds the pages of the instruments sheet around one CInstrToViewSelection held by reference, so
 * the selection must outlive the pages. Each address page copies its slice of flags into its check
 * boxes on entry and copies the boxes back on leaving, so between page switches the flags, not the
 * boxes, hold the choice. The search page keeps its address range in the same selection. It runs
 * the instrument search and passes the found records to TakeSearchResult. It also runs the line
 * finder, followed by a dialog of the settings found.
 */
#include "selection/instr_to_view_page.h"

#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "selection/instrument_search_dialog.h"
#include "selection/line_finder_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace pondix {
namespace {
constexpr int kBoxesPerRow = 10;
constexpr int kFindLineSettingsText = 62117; // "Find line &settings..."
} // namespace

// The page index is used unchecked, so it must be below the number of entries in kAddressPages;
// range_ refers to that entry.
CInstrToViewAddressPage::CInstrToViewAddressPage(CInstrToViewSelection& selection, int page,
                                                 QWidget* parent)
    : CPropertyPage(parent), selection_(selection),
      range_(kAddressPages[static_cast<std::size_t>(page)]) {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < range_.count; ++i) {
        const int address = range_.firstAddress + i;
        auto* box =
            SetControlId(new QCheckBox(QString::number(address), this), range_.ControlId(address));
        // Box i goes to row i / 10, column i % 10, so i = 22 lands in row 2, column 2; boxes_ is
        // filled in address order, which Box relies on.
        grid->addWidget(box, i / kBoxesPerRow, i % kBoxesPerRow);
        boxes_.push_back(box);
    }
    // rowCount() is one past the last used row, so the stretch goes to an empty row below the
    // boxes and keeps them at the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

QCheckBox* CInstrToViewAddressPage::Box(int address) const {
    if (address < range_.firstAddress || address > range_.LastAddress())
        return nullptr;
    return boxes_[static_cast<std::size_t>(address - range_.firstAddress)];
}

// Looping only over the page's own range means Box never returns null here.
void CInstrToViewAddressPage::OnSetActive() {
    for (int address = range_.firstAddress; address <= range_.LastAddress(); ++address)
        Box(address)->setChecked(selection_.Flag(address));
}

bool CInstrToViewAddressPage::OnKillActive() {
    for (int address = range_.firstAddress; address <= range_.LastAddress(); ++address)
        selection_.SetFlag(address, Box(address)->isChecked());
    // Always true, so the page can always be left.
    return true;
}

CInstrToViewPropPage4::CInstrToViewPropPage4(CSerialComm& comm, CInstrToViewSelection& selection,
                                             QWidget* parent)
    : CPropertyPage(parent), comm_(comm), selection_(selection) {
    auto* search =
        SetControlId(new QPushButton(QStringLiteral("&Search"), this), ctl::kSearchButton);
    foundField_ =
        SetControlId(new QLineEdit(QString::number(numberFound_), this), ctl::kFoundField);
    foundField_->setReadOnly(true);
    connect(search, &QPushButton::clicked, this, &CInstrToViewPropPage4::OnSearch);
    // The search can be kept to a part of the line.
    const auto addressBox = [this](int id) {
        auto* box = SetControlId(new QSpinBox(this), id);
        // The spin box clamps values outside kFirstAddress..kLastAddress, including values later
        // set from the selection.
        box->setRange(kFirstAddress, kLastAddress);
        return box;
    };
    firstField_ = addressBox(ctl::kSearchFirst);
    lastField_ = addressBox(ctl::kSearchLast);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Addresses from"), this));
    range->addWidget(firstField_);
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(lastField_);
    range->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addWidget(foundField_);
    row->addWidget(new QLabel(QStringLiteral("connected instruments found."), this));
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    // If the table lacks kQuickSearch, LoadString gives an empty label.
    quickSearch_ =
        SetControlId(new QCheckBox(QString::fromStdString(LoadString(str::kQuickSearch)), this),
                     ctl::kQuickSearch);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search);
    searchRow->addWidget(quickSearch_);
    searchRow->addStretch(1);
    auto* findLine = SetControlId(
        new QPushButton(QString::fromStdString(LoadString(kFindLineSettingsText)), this),
        ctl::kFindLineSettings);
    connect(findLine, &QPushButton::clicked, this, &CInstrToViewPropPage4::OnFindLineSettings);
    searchRow->addWidget(findLine);
    layout->addLayout(searchRow);
    layout->addLayout(row);
    layout->addStretch(1);
}

void CInstrToViewPropPage4::OnSetActive() {
    firstField_->setValue(selection_.searchFirst);
    lastField_->setValue(selection_.searchLast);
}

bool CInstrToViewPropPage4::OnKillActive() {
    // The two ends are stored as entered and may be reversed; only OnSearch and OnFindLineSettings
    // put them in order.
    selection_.searchFirst = firstField_->value();
    selection_.searchLast = lastField_->value();
    return true;
}

void CInstrToViewPropPage4::OnSearch() {
    // Given upside down, the two ends are taken the right way round.
    const int first = std::min(firstField_->value(), lastField_->value());
    const int last = std::max(firstField_->value(), lastField_->value());
    // Entered as 40 to 12, the search runs over 12..40, and both the fields and the selection then
    // show 12 and 40.
    firstField_->setValue(first);
    lastField_->setValue(last);
    selection_.searchFirst = first;
    selection_.searchLast = last;
    CInstrumentSearchDialog search(comm_, this, first, last,
                                   quickSearch_->isChecked() ? SearchTimeout::Quick
                                                             : SearchTimeout::Standard);
    // A rejected dialog leaves the selection untouched but still resets the shown count to 0.
    if (search.exec() == QDialog::Accepted) {
        numberFound_ = search.Search().NumberFound();
        selection_.TakeSearchResult(search.Search().Records(), first, last);
    } else {
        numberFound_ = 0;
    }
    foundField_->setText(QString::number(numberFound_));
}

void CInstrToViewPropPage4::OnFindLineSettings() {
    const int first = std::min(firstField_->value(), lastField_->value());
    const int last = std::max(firstField_->value(), lastField_->value());
    // Unlike OnSearch, this does not write the ordered range back to the fields or the selection.
    CLineFinderDialog finder(comm_, this, first, last);
    finder.exec();
    // After a cancelled or failed run nothing is shown; on any other end the results are listed,
    // and the last argument tells the dialog whether the finder ended as Done.
    if (finder.End() == ProcedureEnd::Cancelled || finder.End() == ProcedureEnd::Failed)
        return;
    CLineSettingsFoundDialog found(comm_, finder.Finder().Results(),
                                   finder.End() == ProcedureEnd::Done, this);
    found.exec();
}

} // namespace pondix
