#include "selection/instr_to_view_sheet.h"

#include "platform/qt_control_ids.h"
#include "resources/string_table.h"
#include "selection/instr_to_view_page.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pondix {

CInstrToViewPropSheet::CInstrToViewPropSheet(CSerialComm& comm, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(LoadString(103)));
    tabs_ = new QTabWidget(this);
    pages_ = {new CInstrToViewPropPage1(selection_, tabs_),
              new CInstrToViewPropPage2(selection_, tabs_),
              new CInstrToViewPropPage3(selection_, tabs_)};
    searchPage_ = new CInstrToViewPropPage4(comm, selection_, tabs_);
    tabs_->addTab(pages_[0], QStringLiteral("1 - 100"));
    tabs_->addTab(pages_[1], QStringLiteral("101 - 200"));
    tabs_->addTab(pages_[2], QStringLiteral("201 - 247"));
    tabs_->addTab(searchPage_, QStringLiteral("Search for instruments"));
    connect(tabs_, &QTabWidget::currentChanged, this, &CInstrToViewPropSheet::OnPageChanged);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok =
        SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInstrToViewPropSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInstrToViewPropSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

CInstrToViewAddressPage* CInstrToViewPropSheet::AddressPage(int page) const {
    if (page < 0 || page >= kAddressPageCount)
        return nullptr;
    return pages_[static_cast<std::size_t>(page)];
}

CInstrToViewAddressPage* CInstrToViewPropSheet::AddressPageAt(int tabIndex) const {
    return qobject_cast<CInstrToViewAddressPage*>(tabs_->widget(tabIndex));
}

void CInstrToViewPropSheet::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        selection_.LoadFlags();
        activeTab_ = tabs_->currentIndex();
        if (auto* page = AddressPageAt(activeTab_))
            page->OnSetActive();
    }
    QDialog::showEvent(event);
}

void CInstrToViewPropSheet::OnPageChanged(int index) {
    if (auto* left = AddressPageAt(activeTab_))
        left->OnKillActive();
    activeTab_ = index;
    if (auto* entered = AddressPageAt(activeTab_))
        entered->OnSetActive();
}

void CInstrToViewPropSheet::accept() {
    if (auto* page = AddressPageAt(activeTab_))
        page->OnKillActive();
    selection_.StoreFlags();
    QDialog::accept();
}

} // namespace pondix
