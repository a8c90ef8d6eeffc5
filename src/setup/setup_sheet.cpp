#include "setup/setup_sheet.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "instrument/instrument_types.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/miv_setup_pages.h"
#include "setup/orv_setup_pages.h"
#include "setup/setup_page.h"
#include "setup/setup_session.h"
#include "setup/zun_setup_pages.h"

#include <QPushButton>
#include <QTabWidget>

namespace pondix {
CSetUpPropSheet::CSetUpPropSheet(CSerialComm& comm, std::unique_ptr<CSetUpModel> model,
                                 std::span<const SetUpPageDef> pages, int captionId, int typeIndex,
                                 int address, bool edit, QWidget* parent,
                                 const SetUpSheetScheme& scheme)
    : CPropertySheet(QString::fromStdString(LoadString(captionId)), parent), comm_(comm),
      ownedModel_(std::move(model)), model_(ownedModel_.get()), captionId_(captionId),
      typeIndex_(typeIndex), address_(address), edit_(edit), scheme_(scheme) {
    AddPages(pages);
}

CSetUpPropSheet::CSetUpPropSheet(CSerialComm& comm, CSetUpModel& fileModel,
                                 std::span<const SetUpPageDef> pages, int captionId, int typeIndex,
                                 SetUpFileActions actions, QWidget* parent)
    : CPropertySheet(QString::fromStdString(LoadString(captionId)), parent), comm_(comm),
      model_(&fileModel), captionId_(captionId), typeIndex_(typeIndex), address_(0), edit_(true),
      file_(std::move(actions)) {
    saveAs_ = SetControlId(AddButton(QString::fromStdString(LoadString(str::kSaveSetUpFileAs))),
                           ctl::kSaveSetUpFileAs);
    connect(saveAs_, &QPushButton::clicked, this, &CSetUpPropSheet::OnSaveAs);
    AddPages(pages);
}

std::unique_ptr<CSetUpPropSheet> CSetUpPropSheet::OnFile(CSerialComm& comm, CSetUpModel& model,
                                                         int typeIndex, SetUpFileActions actions,
                                                         QWidget* parent) {
    struct SheetFamily {
        int typeIndex;
        std::span<const SetUpPageDef> (*pages)();
        int captionId;
    };
    static const SheetFamily families[] = {
        {kTypeOrv3, OrvSetUpPages, str::kOrvSetUpCaption},
        {kTypeOrv5P, OrvSetUpPages, str::kOrvSetUpCaption},
        {kTypeZun3, ZunSetUpPages, str::kZunSetUpCaption},
        {kTypeMiv3, MivSetUpPages, str::kMivSetUpCaption},
    };
    for (const SheetFamily& family : families) {
        if (family.typeIndex == typeIndex)
            return std::unique_ptr<CSetUpPropSheet>(
                new CSetUpPropSheet(comm, model, family.pages(), family.captionId, typeIndex,
                                    std::move(actions), parent));
    }
    return nullptr;
}

void CSetUpPropSheet::AddPages(std::span<const SetUpPageDef> pages) {
    // No system menu and no close box: the sheet is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Every tab in sight, as the sheet's pages are few.
    Tabs()->setUsesScrollButtons(false);
    for (const SetUpPageDef& def : pages)
        AddPage(new CSetUpPropPage(*this, def, this), QString::fromLatin1(def.title));
}

bool CSetUpPropSheet::OpenSession() {
    // A file's model was loaded from the file.
    if (FileMode())
        return true;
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
    // On a file: the instrument type and the file's name in place of the caption and address.
    const QString what =
        FileMode() ? QString::fromStdString(LoadStringWith(str::kFileSetUpCaption,
                                                           {TypeName(typeIndex_), file_->fileName}))
                   : QStringLiteral("%1 %2")
                         .arg(QString::fromStdString(LoadString(captionId_)))
                         .arg(address_);
    setWindowTitle(
        QStringLiteral("%1 (%2)").arg(what).arg(QString::fromStdString(LoadString(modeTextId))));
}

void CSetUpPropSheet::OnInitSheet() {
    SetCaption(FileMode() ? str::kFileMode : edit_ ? str::kEditSetUp : str::kShowSetUp);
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
    if (FileMode())
        return OnFileOK();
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
    if (FileMode())
        return OnFileCancel();
    // The shown page is left as when another tab is chosen, so that a page that forces outputs
    // ends the forcing however the sheet closes.
    return LeaveSetUpWithCancel(comm_, address_, edit_, ToOwnerHandle(this), [this] {
        if (CPropertyPage* page = ActivePage())
            (void)page->OnKillActive();
    });
}

// OK on a file: the shown page is left, then the file is written; a failed write keeps the sheet.
bool CSetUpPropSheet::OnFileOK() {
    if (!LeaveActivePage())
        return false;
    if (file_->save(ToOwnerHandle(this)))
        return true;
    if (ActivePage() != nullptr)
        ActivePage()->OnSetActive();
    return false;
}

bool CSetUpPropSheet::OnFileCancel() {
    if (!file_->changed())
        return true;
    return comm_.GetPrompter().Ask(
               {ToOwnerHandle(this), LoadStringWith(str::kDiscardFileChanges, {file_->fileName}),
                PromptIcon::Question, PromptButtons::YesNo, PromptCaption::AppTitle}) ==
           PromptAnswer::Yes;
}

void CSetUpPropSheet::OnSaveAs() {
    const std::optional<std::string> name = file_->saveAs(ToOwnerHandle(this));
    if (!name)
        return;
    file_->fileName = *name;
    SetCaption(str::kFileMode);
}

} // namespace pondix
