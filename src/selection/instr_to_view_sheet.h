#pragma once
// The instruments sheet: which addresses the main list shows, ticked on three pages or found by a
// search of the line on the fourth.
#include "selection/instr_to_view_selection.h"

#include <QDialog>

#include <array>

class QTabWidget;

namespace pondix {

class CSerialComm;
class CInstrToViewAddressPage;
class CInstrToViewPropPage4;

class CInstrToViewPropSheet : public QDialog {
    Q_OBJECT
public:
    explicit CInstrToViewPropSheet(CSerialComm& comm, QWidget* parent = nullptr);

    // The caller fills the records before the sheet runs; after OK their selected flags hold the
    // chosen set. Cancel leaves them as they were filled.
    InstrRecords& Records() { return selection_.records; }

    QTabWidget* Tabs() const { return tabs_; }
    // Pages 0-2 hold the check boxes.
    CInstrToViewAddressPage* AddressPage(int page) const;
    CInstrToViewPropPage4* SearchPage() const { return searchPage_; }

    // OK takes the check boxes of the page that is showing, then every page's flags.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnPageChanged(int index);
    CInstrToViewAddressPage* AddressPageAt(int tabIndex) const;

    CInstrToViewSelection selection_;
    QTabWidget* tabs_ = nullptr;
    std::array<CInstrToViewAddressPage*, kAddressPageCount> pages_{};
    CInstrToViewPropPage4* searchPage_ = nullptr;
    int activeTab_ = 0;
    bool initialised_ = false;
};

} // namespace pondix
