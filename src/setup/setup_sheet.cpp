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
                                 int address, bool edit, QWidget* parent)
    : CPropertySheet(QString::fromStdString(LoadString(captionId)), parent), comm_(comm),
      model_(std::move(model)), captionId_(captionId), typeIndex_(typeIndex), address_(address),
      edit_(edit) {
    // No system menu and no close box: the sheet is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Every tab in sight, as the sheet's pages are few.
    Tabs()->setUsesScrollButtons(false);
    for (const SetUpPageDef& def : pages) {
        auto* page = new CSetUpPropPage(*this, def, this);
        AddPage(page, QString::fromLatin1(def.title));
        if (def.readsTexts)
            specialPage_ = page;
    }
}

bool CSetUpPropSheet::OpenSession() {
    return OpenSetUpSession(*model_, comm_, address_, edit_, ToOwnerHandle(this));
}

int CSetUpPropSheet::DoModal() {
    if (!OpenSession())
        return Rejected;
    return exec();
}

void CSetUpPropSheet::OnInitSheet() {
    setWindowTitle(
        QStringLiteral("%1 %2 (%3)")
            .arg(QString::fromStdString(LoadString(captionId_)))
            .arg(address_)
            .arg(QString::fromStdString(LoadString(edit_ ? str::kEditSetUp : str::kShowSetUp))));
    if (!edit_)
        CancelButton()->hide();
    if (specialPage_ != nullptr && model_->GetSpecialCount() == 0) {
        RemovePage(specialPage_);
        specialPage_ = nullptr;
    }
    SetActivePage(0);
}

bool CSetUpPropSheet::OnOK() {
    return LeaveSetUpWithOk(comm_, address_, edit_, ToOwnerHandle(this));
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
