#pragma once
// The pages of the instruments sheet: three pages of address check boxes and the search page.
#include "selection/instr_to_view_selection.h"

#include "widgets/property_sheet.h"

#include <vector>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace pondix {

class CSerialComm;

// A page of check boxes, one per address of its range, ten to a row. The boxes show the page's
// flags while the page is active; the flags are what counts.
class CInstrToViewAddressPage : public CPropertyPage {
    Q_OBJECT
public:
    CInstrToViewAddressPage(CInstrToViewSelection& selection, int page, QWidget* parent);

    // Entering the page: boxes from flags. Leaving it (or OK on it): flags from boxes.
    void OnSetActive() override;
    bool OnKillActive() override;

    QCheckBox* Box(int address) const;
    const AddressPage& Range() const { return range_; }

private:
    CInstrToViewSelection& selection_;
    const AddressPage& range_;
    std::vector<QCheckBox*> boxes_;
};

// The search page: runs the line search and shows how many instruments it found.
class CInstrToViewPropPage4 : public CPropertyPage {
    Q_OBJECT
public:
    CInstrToViewPropPage4(CSerialComm& comm, CInstrToViewSelection& selection, QWidget* parent);

    int NumberFound() const { return numberFound_; }

    // "&Search": a search that ends with OK (finished or stopped) replaces the selection with
    // the addresses found; a cancelled one leaves it as it was and counts 0.
    void OnSearch();
    // "Find line settings...": every baud rate and parity over the range, then the settings
    // found, one of which may be taken as the line parameters.
    void OnFindLineSettings();
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    CSerialComm& comm_;
    CInstrToViewSelection& selection_;
    QLineEdit* foundField_ = nullptr;
    QSpinBox* firstField_ = nullptr;
    QSpinBox* lastField_ = nullptr;
    // Unticked (the default) the search waits the standard time for each address.
    QCheckBox* quickSearch_ = nullptr;
    int numberFound_ = 0;
};

} // namespace pondix
