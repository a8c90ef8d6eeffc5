#include "setup/setup_sheet.h"

#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_page.h"
#include "setup/setup_session.h"

#include <QPushButton>
#include <QTabWidget>

namespace pondix {
CSetUpPropSheet::CSetUpPropSheet(CSerialComm& comm, std::unique_ptr<CSetUpModel> model,
                                 std::span<const SetUpPageDef> pages, int captionId, int typeIndex,
                                 int address, bool edit, QWidget* parent,
                                 const SetUpSheetScheme& scheme)
    : CPropertySheet(QString::fromStdString(LoadString(captionId)), parent), comm_(comm),
      model_(std::move(model)), captionId_(captionId), typeIndex_(typeIndex), address_(address),
      edit_(edit), scheme_(scheme) {
    // No system menu and no close box: the sheet is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Every tab in sight, as the sheet's pages are few.
    Tabs()->setUsesScrollButtons(false);
    for (const SetUpPageDef& def : pages)
        AddPage(new CSetUpPropPage(*this, def, this), QString::fromLatin1(def.title));
}

bool CSetUpPropSheet::OpenSession() {
    return OpenSetUpSession(*model_, comm_, address_, edit_, ToOwnerHandle(this),
                            scheme_.readsTextsOnOpen);
}

int CSetUpPropSheet::DoModal() {
    if (!OpenSession())
        return Rejected;
    return exec();
}

CSetUpPropPage* CSetUpPropSheet::FindPage(const SetUpPageDef& def) const {
    for (int i = 0; i < PageCount(); ++i) {
        auto* page = static_cast<CSetUpPropPage*>(Page(i));
        if (&page->Definition() == &def)
            return page;
    }
    return nullptr;
}

void CSetUpPropSheet::KeepPages(const std::function<bool(const SetUpPageDef&)>& keep) {
    for (int i = PageCount() - 1; i >= 0; --i) {
        auto* page = static_cast<CSetUpPropPage*>(Page(i));
        if (!keep(page->Definition()))
            RemovePage(page);
    }
}

void CSetUpPropSheet::SetCaption(int modeTextId) {
    setWindowTitle(QStringLiteral("%1 %2 (%3)")
                       .arg(QString::fromStdString(LoadString(captionId_)))
                       .arg(address_)
                       .arg(QString::fromStdString(LoadString(modeTextId))));
}

void CSetUpPropSheet::OnInitSheet() {
    SetCaption(edit_ ? str::kEditSetUp : str::kShowSetUp);
    if (!edit_)
        CancelButton()->hide();
    const int options = model_->GetOptions();
    const bool specials = model_->GetSpecialCount() > 0;
    KeepPages([&](const SetUpPageDef& def) {
        if ((def.specials || def.readsTexts) && !specials)
            return false;
        return (options & def.requiredOptions) == def.requiredOptions;
    });
    SetActivePage(0);
}

bool CSetUpPropSheet::OnOK() {
    // The shown page is left only once the user has agreed to save: after a No it stays as it
    // was, its live values and forced outputs included. A save that fails keeps the sheet open,
    // and the page is shown again as after a change of tab.
    bool left = false;
    const auto leavePage = [this, &left] {
        left = LeaveActivePage();
        return left;
    };
    const bool closes =
        edit_ && scheme_.checksSave
            ? LeaveSetUpWithCheckedSave(comm_, address_, ToOwnerHandle(this), leavePage)
            : LeaveSetUpWithOk(comm_, address_, edit_, ToOwnerHandle(this), leavePage);
    if (!closes && left && ActivePage() != nullptr)
        ActivePage()->OnSetActive();
    return closes;
}

bool CSetUpPropSheet::OnCancel() {
    // The shown page is left as when another tab is chosen, so that a page that forces outputs
    // ends the forcing however the sheet closes.
    return LeaveSetUpWithCancel(comm_, address_, edit_, ToOwnerHandle(this), [this] {
        if (CPropertyPage* page = ActivePage())
            (void)page->OnKillActive();
    });
}

} // namespace pondix
