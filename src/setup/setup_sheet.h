#pragma once
// The set-up sheet every family runs on: it owns the family's model and one page per row table,
// opens by identifying the instrument (and, to edit, putting it into remote set-up mode) and
// reading the set-up, and leaves by saving or dropping the changes.
//
// On a set-up file the same sheet edits the file's model: the family's pages, rules and entries,
// with nothing sent to the line. Rows only the instrument can fill are shown disabled; OK saves
// the file, "Save as..." writes another one, and Cancel after a change asks first.
#include "platform/owner.h"
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"
#include "widgets/property_sheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QPushButton;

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

// What a sheet on a set-up file does with the file.
struct SetUpFileActions {
    std::string fileName; // shown in the caption
    // Writes the file; true when written, otherwise the failure has been shown.
    std::function<bool(OwnerHandle)> save;
    // Asks for another file and writes it; its name when written, nothing when the user gave up
    // or the failure has been shown. The sheet then stands on the new file.
    std::function<std::optional<std::string>(OwnerHandle)> saveAs;
    // Whether the model differs from what the file holds.
    std::function<bool()> changed;
};

class CSetUpPropSheet : public CPropertySheet {
    Q_OBJECT
public:
    // The sheet of the type's family on the model of a set-up file (its identification loaded
    // from the file); nullptr for a type without a set-up sheet.
    static std::unique_ptr<CSetUpPropSheet> OnFile(CSerialComm& comm, CSetUpModel& model,
                                                   int typeIndex, SetUpFileActions actions,
                                                   QWidget* parent = nullptr);

    // Runs the opening steps, then the sheet. Returns Rejected at once, showing nothing but the
    // failure's messages, when they fail.
    int DoModal();
    // The opening steps alone (DoModal runs them).
    virtual bool OpenSession();

    CSetUpModel& Model() { return *model_; }
    CSerialComm& Comm() { return comm_; }
    // A sheet on a set-up file is in edit mode too.
    bool EditMode() const { return edit_; }
    bool FileMode() const { return file_.has_value(); }
    // The "Save as..." button of a sheet on a set-up file; nullptr otherwise.
    QPushButton* SaveAsButton() const { return saveAs_; }
    PageContext Context() const { return {typeIndex_, edit_}; }
    int Address() const { return address_; }
    const SetUpSheetScheme& Scheme() const { return scheme_; }
    // The page of a table, while it is in the sheet.
    CSetUpPropPage* FindPage(const SetUpPageDef& def) const;

protected:
    CSetUpPropSheet(CSerialComm& comm, std::unique_ptr<CSetUpModel> model,
                    std::span<const SetUpPageDef> pages, int captionId, int typeIndex, int address,
                    bool edit, QWidget* parent, const SetUpSheetScheme& scheme = {});
    // A sheet on the model of a set-up file.
    CSetUpPropSheet(CSerialComm& comm, CSetUpModel& fileModel, std::span<const SetUpPageDef> pages,
                    int captionId, int typeIndex, SetUpFileActions actions, QWidget* parent);

    // Removes the pages the instrument has nothing for, then shows the first page under the
    // caption with the mode's text (Cancel hidden in show mode).
    void OnInitSheet() override;
    bool OnOK() override;
    bool OnCancel() override;
    // The caption: the family's text, the address (on a file its name) and the mode's text in
    // brackets.
    void SetCaption(int modeTextId);
    // Keeps only the pages for which keep is true.
    void KeepPages(const std::function<bool(const SetUpPageDef&)>& keep);

private:
    void AddPages(std::span<const SetUpPageDef> pages);
    void OnSaveAs();
    bool OnFileOK();
    bool OnFileCancel();

    CSerialComm& comm_;
    std::unique_ptr<CSetUpModel> ownedModel_;
    CSetUpModel* model_;
    int captionId_;
    int typeIndex_;
    int address_;
    bool edit_;
    SetUpSheetScheme scheme_;
    std::optional<SetUpFileActions> file_;
    QPushButton* saveAs_ = nullptr;
};

} // namespace pondix
