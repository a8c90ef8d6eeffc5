/*
 * Keeps activeIndex_ as the page the sheet treats as shown, separate from the tab widget's current
 * index, so a refused leave can be undone. Tab changes go through OnTabChanged, which asks the
 * page being left for OnKillActive and then either puts the tab back or calls OnSetActive on the
 * new page. No page hook runs before the first show, when showEvent calls OnInitSheet and
 * activates the current page. OK and Cancel go through OnOK and OnCancel.
 */
#include "widgets/property_sheet.h"

#include "platform/qt_control_ids.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pondix {
namespace {
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
} // namespace

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    tabs_ = new QTabWidget(this);
    connect(tabs_, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);

    auto* buttons = buttons_ = new QDialogButtonBox(this);
    ok_ =
        SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), kOkId);
    cancel_ = SetControlId(
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), kCancelId);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

QPushButton* CPropertySheet::AddButton(const QString& text) {
    // The action role keeps this button out of accepted and rejected, and turning off auto-default
    // keeps Enter going to OK.
    auto* button = buttons_->addButton(text, QDialogButtonBox::ActionRole);
    button->setAutoDefault(false);
    return button;
}

void CPropertySheet::AddPage(CPropertyPage* page, const QString& title) {
    // Signals are blocked so that adding a tab never calls a page hook; the first page added sets
    // activeIndex_.
    const QSignalBlocker block(tabs_);
    tabs_->addTab(page, title);
    if (activeIndex_ < 0)
        activeIndex_ = tabs_->currentIndex();
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    const int index = tabs_->indexOf(page);
    if (index < 0)
        return;
    {
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(index);
    }
    // Removing the active page skips its OnKillActive, and the new current page is told it is
    // shown. Removing a page before the active one shifts the index: with page 2 active, removing
    // page 0 makes the active index 1.
    if (index == activeIndex_) {
        activeIndex_ = tabs_->currentIndex();
        if (initialised_ && ActivePage() != nullptr)
            ActivePage()->OnSetActive();
    } else if (index < activeIndex_) {
        --activeIndex_;
    }
    // removeTab leaves the widget alive, so it is deleted here.
    delete page;
}

int CPropertySheet::PageCount() const {
    return tabs_->count();
}

CPropertyPage* CPropertySheet::Page(int index) const {
    return qobject_cast<CPropertyPage*>(tabs_->widget(index));
}

CPropertyPage* CPropertySheet::ActivePage() const {
    return Page(activeIndex_);
}

int CPropertySheet::ActiveIndex() const {
    return activeIndex_;
}

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= tabs_->count())
        return false;
    if (index == activeIndex_)
        return true;
    tabs_->setCurrentIndex(index);
    // Returns false when the page being left refused: OnTabChanged put the tab back and
    // activeIndex_ kept its value.
    return activeIndex_ == index;
}

void CPropertySheet::OnTabChanged(int index) {
    // switching_ is set while a refused switch is undone, because setCurrentIndex emits
    // currentChanged again.
    if (switching_)
        return;
    CPropertyPage* left = ActivePage();
    if (initialised_ && left != nullptr && !left->OnKillActive()) {
        // The page refuses to be left: it stays the shown one.
        switching_ = true;
        tabs_->setCurrentIndex(activeIndex_);
        switching_ = false;
        return;
    }
    activeIndex_ = index;
    if (initialised_ && ActivePage() != nullptr)
        ActivePage()->OnSetActive();
}

void CPropertySheet::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        activeIndex_ = tabs_->currentIndex();
        OnInitSheet();
        if (ActivePage() != nullptr)
            ActivePage()->OnSetActive();
    }
    QDialog::showEvent(event);
}

bool CPropertySheet::LeaveActivePage() {
    CPropertyPage* page = ActivePage();
    return !initialised_ || page == nullptr || page->OnKillActive();
}

void CPropertySheet::accept() {
    if (OnOK())
        QDialog::accept();
}

void CPropertySheet::reject() {
    if (OnCancel())
        QDialog::reject();
}

} // namespace pondix
