#pragma once
// A set-up file edited without the instrument: the file is read into its family's set-up model,
// with the file's identification in place of the instrument's and nothing sent to the line; values
// are changed as the set-up pages or the command line change them; the file is written back with
// every line the edit did not touch as it was, and an information line saying when it was edited.
#include "files/setup_file.h"
#include "platform/owner.h"
#include "setup/setup_model.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;
class Prompter;
struct SetUpFileFamily;

// One line of the SET_UP or STR_SET_UP section as it was read (UTF-8, its line end included).
struct SetUpFileLine {
    std::string text;
    std::optional<SlotKey> slot; // none for a register the family's model does not hold
    std::string label;           // the label the listing shows
};

// What the edit changed in one slot, in the texts the file shows.
struct SetUpFileChange {
    SlotKey slot;
    std::string label;
    std::string before;
    std::string after;
};

class SetUpFileEdit {
public:
    // Reads the set-up file at file's path into the model of its family. Null after the reader's
    // messages (a file that cannot be read, is not a valid set-up file, or is of a type without a
    // set-up model) have been shown through the file's prompter.
    static std::unique_ptr<SetUpFileEdit> Open(CSerialComm& comm, CSetUpFile& file,
                                               OwnerHandle owner);

    CSetUpModel& Model() { return *model_; }
    const CSetUpModel& Model() const { return *model_; }
    const SetUpFileFamily& Family() const { return family_; }
    int TypeIndex() const { return info_.typeIndex; }
    // The user information lines as the file holds them.
    const std::vector<std::string>& UserInfo() const { return userInfo_; }
    // The parameter lines of the file, value lines first.
    const std::vector<SetUpFileLine>& Lines() const { return lines_; }
    // The slots of the file whose label, without its colon, is label (letter case aside).
    std::vector<SlotKey> SlotsLabelled(const std::string& label) const;
    // The label of a slot as the file shows it.
    std::string LabelOf(SlotKey key) const;
    // The slots whose value or text the edit has changed, in the order of the file.
    std::vector<SetUpFileChange> Changes() const;
    bool Changed() const { return !Changes().empty(); }

    // Writes the file at file's path (the old one kept as its safety copy): FILE_ID, INSTR_ID and
    // FILE_OK as read, USER_INFO with the line "Edited <time>" within its eight lines, and the
    // set-up lines as read except those whose value or shown text the edit changed. True when
    // written; what was written becomes the unchanged state. Otherwise the failure was shown.
    bool Save(CSetUpFile& file, std::time_t now, OwnerHandle owner);

private:
    SetUpFileEdit(const SetUpFileFamily& family, std::unique_ptr<CSetUpModel> model,
                  std::unique_ptr<CSetUpModel> loaded);
    // The value text and unit a backup would write for the slot of the model.
    struct Shown {
        std::string text;
        std::string unit;
        bool operator==(const Shown&) const = default;
    };
    Shown ShownText(const CSetUpModel& model, SlotKey key) const;
    bool SlotChanged(SlotKey key) const;
    std::string LineNow(const SetUpFileLine& line) const;
    void TakeAsUnchanged();

    const SetUpFileFamily& family_;
    std::unique_ptr<CSetUpModel> model_;  // as edited
    std::unique_ptr<CSetUpModel> loaded_; // as the file holds it
    CInstrumentInfo info_;
    std::string fileId_;
    std::string instrId_;
    std::string fileOk_;
    std::vector<std::string> userInfo_; // without line ends
    std::vector<SetUpFileLine> lines_;
    std::size_t valueLines_ = 0; // lines_ before this index are SET_UP lines
    bool hasStrings_ = false;
};

// The user information with the line "Edited <stamp>" in it: in place of an earlier such line,
// else after the last line that holds text, else in place of the last of the eight lines.
std::vector<std::string> WithEditedLine(std::vector<std::string> lines, const std::string& stamp);

// Sets the slot from a text as the set-up entries take it: a choice by its text or by its
// position (from 0, as the file keeps it), a number as the number entry takes it, a text of at
// most twelve characters of the code page. False after the refusal was shown; the model is left
// as it was.
bool SetSlotFromText(CSetUpModel& model, SlotKey key, const std::string& text, Prompter& prompter,
                     OwnerHandle owner);

} // namespace pondix
