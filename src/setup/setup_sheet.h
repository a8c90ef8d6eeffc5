#pragma once
// The set-up sheet every family runs on: it owns the family's model and one page per row table,
// opens by identifying the instrument (and, to edit, putting it into remote set-up mode) and
// reading the set-up, and leaves by saving or dropping the changes.
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"
#include "widgets/property_sheet.h"

#include <memory>
#include <span>

namespace pondix {

class CSerialComm;
class CSetUpPropPage;

class CSetUpPropSheet : public CPropertySheet {
    Q_OBJECT
public:
    // Runs the opening steps, then the sheet. Returns Rejected at once, showing nothing but the
    // failure's messages, when they fail.
    int DoModal();
    // The opening steps alone (DoModal runs them).
    bool OpenSession();

    CSetUpModel& Model() { return *model_; }
    CSerialComm& Comm() { return comm_; }
    bool EditMode() const { return edit_; }
    PageContext Context() const { return {typeIndex_, edit_}; }
    int Address() const { return address_; }

protected:
    CSetUpPropSheet(CSerialComm& comm, std::unique_ptr<CSetUpModel> model,
                    std::span<const SetUpPageDef> pages, int captionId, int typeIndex, int address,
                    bool edit, QWidget* parent);

    void OnInitSheet() override;
    bool OnOK() override;
    bool OnCancel() override;

private:
    CSerialComm& comm_;
    std::unique_ptr<CSetUpModel> model_;
    int captionId_;
    int typeIndex_;
    int address_;
    bool edit_;
    CSetUpPropPage* specialPage_ = nullptr;
};

} // namespace pondix
