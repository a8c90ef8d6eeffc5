/*
 * Sets up the instruments sheet around one shared selection object. The three check-box pages and
 * the search page all take the same `selection_`, so ticks and search results meet in one set of
 * flags. Opening the sheet loads the flags from the records. Only a successful OK writes them
 * back.
 */
#include "selection/instr_to_view_sheet.h"

#include "resources/string_table.h"
#include "selection/instr_to_view_page.h"

#include <QTabWidget>

namespace pondix {
namespace {
constexpr int kCaptionId = 103;
const char* const kPageTitles[kAddressPageCount] = {"1 - 100", "101 - 200", "201 - 247"};
} // namespace

CInstrToViewPropSheet::CInstrToViewPropSheet(CSerialComm& comm, QWidget* parent)
    : CPropertySheet(QString::fromStdString(LoadString(kCaptionId)), parent) {
    for (int page = 0; page < kAddressPageCount; ++page) {
        // Each page gets its index, which picks its entry in kAddressPages and its flag array
        // inside the selection.
        auto* addressPage = new CInstrToViewAddressPage(selection_, page, Tabs());
        pages_[static_cast<std::size_t>(page)] = addressPage;
        AddPage(addressPage, QString::fromLatin1(kPageTitles[page]));
    }
    searchPage_ = new CInstrToViewPropPage4(comm, selection_, Tabs());
    AddPage(searchPage_, QStringLiteral("Search for instruments"));
}

CInstrToViewAddressPage* CInstrToViewPropSheet::AddressPage(int page) const {
    if (page < 0 || page >= kAddressPageCount)
        return nullptr;
    return pages_[static_cast<std::size_t>(page)];
}

void CInstrToViewPropSheet::OnInitSheet() {
    selection_.LoadFlags();
}

bool CInstrToViewPropSheet::OnOK() {
    // If the shown page refuses to be left, OK fails and the sheet stays open with the records
    // untouched. Otherwise its boxes would be lost from the stored flags.
    if (!LeaveActivePage())
        return false;
    selection_.StoreFlags();
    return true;
}

} // namespace pondix
