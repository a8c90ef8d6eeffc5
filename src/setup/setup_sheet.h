#pragma once
// The set-up sheet every family runs on: it owns the family's model and one page per row table,
// opens by identifying the instrument (and, to edit, putting it into remote set-up mode) and
// reading the set-up, and leaves by saving or dropping the changes.
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"
#include "widgets/property_sheet.h"

#include <functional>
#include <memory>
#include <span>

namespace pondix {

class CSerialComm;
class CSetUpPropPage;

// How a family's sheet reads and saves.
struct SetUpSheetScheme {
    // Show mode re-reads every this many milliseconds: the whole set-up, or one group per tick.
    int showRefreshMs = 1000;
    bool groupCycle = false;
    // The opening read takes the special texts as well.
    bool readsTextsOnOpen = false;
    // The instrument checks the set-up before it is saved.
    bool checksSave = false;
};

class CSetUpPropSheet : public CPropertySheet {
    Q_OBJECT
public:
    // Runs the opening steps, then the sheet. Returns Rejected at once, showing nothing but the
    // failure's messages, when they fail.
    int DoModal();
    // The opening steps alone (DoModal runs them).
    virtual bool OpenSession();

    CSetUpModel& Model() { return *model_; }
    CSerialComm& Comm() { return comm_; }
    bool EditMode() const { return edit_; }
    PageContext Context() const { return {typeIndex_, edit_}; }
    int Address() const { return address_; }
    const SetUpSheetScheme& Scheme() const { return scheme_; }
    // The page of a table, while it is in the sheet.
    CSetUpPropPage* FindPage(const SetUpPageDef& def) const;

protected:
    CSetUpPropSheet(CSerialComm& comm, std::unique_ptr<CSetUpModel> model,
                    std::span<const SetUpPageDef> pages, int captionId, int typeIndex, int address,
                    bool edit, QWidget* parent, const SetUpSheetScheme& scheme = {});

    // Removes the pages the instrument has nothing for, then shows the first page under the
    // caption with the mode's text (Cancel hidden in show mode).
    void OnInitSheet() override;
    bool OnOK() override;
    bool OnCancel() override;
    // The caption: the family's text, the address and the mode's text in brackets.
    void SetCaption(int modeTextId);
    // Keeps only the pages for which keep is true.
    void KeepPages(const std::function<bool(const SetUpPageDef&)>& keep);

private:
    CSerialComm& comm_;
    std::unique_ptr<CSetUpModel> model_;
    int captionId_;
    int typeIndex_;
    int address_;
    bool edit_;
    SetUpSheetScheme scheme_;
};

} // namespace pondix
