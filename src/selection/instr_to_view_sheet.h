#pragma once
// The instruments sheet: which addresses the main list shows, ticked on three pages or found by a
// search of the line on the fourth.
#include "selection/instr_to_view_selection.h"
#include "widgets/property_sheet.h"

#include <array>

namespace pondix {

class CSerialComm;
class CInstrToViewAddressPage;
class CInstrToViewPropPage4;

class CInstrToViewPropSheet : public CPropertySheet {
    Q_OBJECT
public:
    explicit CInstrToViewPropSheet(CSerialComm& comm, QWidget* parent = nullptr);

    // The caller fills the records before the sheet runs; after OK their selected flags hold the
    // chosen set. Cancel leaves them as they were filled.
    InstrRecords& Records() { return selection_.records; }
    CInstrToViewSelection& Selection() { return selection_; }

    // Pages 0-2 hold the check boxes.
    CInstrToViewAddressPage* AddressPage(int page) const;
    CInstrToViewPropPage4* SearchPage() const { return searchPage_; }

protected:
    // The flags come from the records when the sheet opens; OK, once the shown page has given
    // its boxes back, stores every page's flags.
    void OnInitSheet() override;
    bool OnOK() override;

private:
    CInstrToViewSelection selection_;
    std::array<CInstrToViewAddressPage*, kAddressPageCount> pages_{};
    CInstrToViewPropPage4* searchPage_ = nullptr;
};

} // namespace pondix
