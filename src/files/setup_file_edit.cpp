/*
 * Loads a set-up file for editing and writes the edits back into it. Open reads the file twice:
 * first its identification, to find the family and build two models, then its sections, which it
 * keeps as they are. Each line of SET_UP and STR_SET_UP becomes a SetUpFileLine, linked to a slot
 * when its register names one. model_ takes the edits and loaded_ holds the last loaded or saved
 * state, so a slot has changed exactly when the two differ. Save rewrites only the lines whose
 * shown text changed, stamps the user info and then takes the saved state as unchanged.
 */
#include "files/setup_file_edit.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/backup.h"
#include "files/restore.h"
#include "files/setup_file_families.h"
#include "instrument/code_page_codec.h"
#include "instrument/instrument_info.h"
#include "instrument/register_formats.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pondix {
namespace {

// Shown for a password slot in place of its value, both in the change list and in rewritten lines.
constexpr const char* kMaskedValue = "****";
constexpr const char* kLineEnd = "\r\n";

// The lines of a section's text, each with its line end.
std::vector<std::string> SplitLines(const std::string& text) {
    // Each piece keeps its '\n', so joining the pieces gives back the text: "a\r\nb" splits into
    // "a\r\n" and "b". Empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    return lines;
}

std::string WithoutLineEnd(std::string line) {
    // Removes any run of CR and LF at the end, so "x\r\n" and "x\n" both give "x".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::string LineEndOf(const std::string& line) {
    // Everything from the first CR or LF onward; a line without a line end (the last of a section)
    // gets CR LF, so a rewritten line always ends with one.
    const std::size_t end = line.find_first_of("\r\n");
    return end == std::string::npos ? std::string(kLineEnd) : line.substr(end);
}

// The tab-separated field of a line (from 0), without the line end.
std::string Field(const std::string& line, int index) {
    const std::string text = WithoutLineEnd(line);
    std::size_t from = 0;
    // Skips index tabs: index 2 of "12\t3.5\tSpeed:\t3.50 m/s" gives "Speed:". A line with too few
    // fields gives an empty string, and the last field runs to the end because find then returns
    // npos.
    for (int i = 0; i < index; ++i) {
        from = text.find('\t', from);
        if (from == std::string::npos)
            return {};
        ++from;
    }
    return text.substr(from, text.find('\t', from) - from);
}

// A label as the command line names it: without the colon and blanks at its end, in lower case.
std::string LabelKey(std::string label) {
    // Trailing colons and blanks go first, then leading blanks: "  Speed: " becomes "speed".
    while (!label.empty() && (label.back() == ':' || label.back() == ' '))
        label.pop_back();
    label.erase(0, label.find_first_not_of(' '));
    for (char& c : label)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return label;
}

// A special parameter's description as its file line shows it: the label, and after the value
// text (whose decimals it gives) the unit.
SpecialParamText SpecialTextOfLine(const SetUpFileLine& line) {
    SpecialParamText special;
    special.valid = 1;
    special.label = line.label;
    // Field 3 is the value text and unit: "3.50 m/s" gives unit "m/s" and decimals 2. With no
    // blank the unit is empty, and with no point the decimals are 0.
    const std::string shown = Field(line.text, 3);
    const std::size_t blank = shown.find(' ');
    const std::string value = shown.substr(0, blank);
    special.unit = blank == std::string::npos ? std::string() : shown.substr(blank + 1);
    const std::size_t point = value.find('.');
    special.decimals = point == std::string::npos ? 0 : static_cast<int>(value.size() - point - 1);
    return special;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

} // namespace

SetUpFileEdit::SetUpFileEdit(const SetUpFileFamily& family, std::unique_ptr<CSetUpModel> model,
                             std::unique_ptr<CSetUpModel> loaded)
    : family_(family), model_(std::move(model)), loaded_(std::move(loaded)) {}

std::unique_ptr<SetUpFileEdit> SetUpFileEdit::Open(CSerialComm& comm, CSetUpFile& file,
                                                   OwnerHandle owner) {
    Prompter& prompter = file.GetPrompter();
    // The file's identification first: it says the family and where its groups lie, against which
    // the reader then checks the file's lines.
    CInstrumentInfo info;
    // This first pass only validates the file and reads its identification; the file is closed on
    // both paths before ReadRestoreFile is handed it.
    if (file.OpenForRead(owner, true) != SetUpFileResult::Ok)
        return nullptr;
    const bool identified = file.Validate(true, owner) == SetUpFileResult::Ok &&
                            info.ReadFromSetUpFile(file, true, owner) == 0;
    file.Close();
    if (!identified)
        return nullptr;
    const SetUpFileFamily* family = FindSetUpFileFamily(info.typeIndex);
    if (family == nullptr || family->makeModel == nullptr) {
        prompter.ShowError(owner, LoadString(str::kUnsupportedInstrument));
        return nullptr;
    }
    RestoreFileData data;
    if (!ReadRestoreFile(file, info, owner, data, ""))
        return nullptr;
    // Both models come from the same family, so their slots correspond one to one.
    std::unique_ptr<SetUpFileEdit> edit(
        new SetUpFileEdit(*family, family->makeModel(comm), family->makeModel(comm)));
    for (CSetUpModel* model : {edit->model_.get(), edit->loaded_.get()}) {
        // A nonzero result is a message id; the edit is dropped after showing it.
        if (const int messageId = model->InitFromIdentification(info); messageId != 0) {
            prompter.ShowError(owner, LoadString(messageId));
            return nullptr;
        }
    }
    edit->info_ = info;

    // The sections as they are, to be written back.
    std::string setUp;
    std::string strings;
    std::string userInfo;
    // The second pass keeps each section as raw code-page text. STR_SET_UP is optional, so
    // SectionNotFound is accepted for it alone; any other failure shows the not-valid message.
    if (file.OpenForRead(owner, true) != SetUpFileResult::Ok)
        return nullptr;
    const bool read =
        file.ReadSection(kSectionFileId, owner, 0, edit->fileId_) == SetUpFileResult::Ok &&
        file.ReadSection(kSectionInstrId, owner, 0, edit->instrId_) == SetUpFileResult::Ok &&
        file.ReadSection(kSectionUserInfo, owner, 0, userInfo) == SetUpFileResult::Ok &&
        file.ReadSection(kSectionSetUp, owner, 0, setUp) == SetUpFileResult::Ok &&
        file.ReadSection(kSectionFileOk, owner, 0, edit->fileOk_) == SetUpFileResult::Ok;
    const SetUpFileResult stringSection = file.ReadSection(kSectionStrSetUp, owner, 0, strings);
    file.Close();
    if (!read || (stringSection != SetUpFileResult::Ok &&
                  stringSection != SetUpFileResult::SectionNotFound)) {
        file.ShowNotValid(owner);
        return nullptr;
    }
    // Decides whether Save writes STR_SET_UP back.
    edit->hasStrings_ = stringSection == SetUpFileResult::Ok;
    for (const std::string& line : SplitLines(FromCodePage(userInfo)))
        edit->userInfo_.push_back(WithoutLineEnd(line));

    CSetUpModel& model = *edit->model_;
    // Every line is kept, in order, even one whose register names no slot; such a line has no slot
    // and is always written back as it was. A slot is linked only when its kind fits the section:
    // string slots in STR_SET_UP, the others in SET_UP. A register field that is not a number
    // reads as 0.
    const auto take = [&](const std::string& section, SlotGroup wanted) {
        for (const std::string& text : SplitLines(FromCodePage(section))) {
            SetUpFileLine line{text, std::nullopt, Field(text, 2)};
            const long reg = std::strtol(Field(text, 0).c_str(), nullptr, 10);
            const std::optional<SlotKey> key = model.SlotAt(static_cast<int>(reg));
            if (key && (key->group == SlotGroup::String) == (wanted == SlotGroup::String))
                line.slot = key;
            edit->lines_.push_back(std::move(line));
        }
    };
    take(setUp, SlotGroup::Value);
    // Lines before this index belong to SET_UP and those after it to STR_SET_UP; Save splits them
    // at the same index.
    edit->valueLines_ = edit->lines_.size();
    take(strings, SlotGroup::String);
    // Special slots take their label, unit and decimals from their file line, so that their texts
    // read as the file wrote them.
    for (const SetUpFileLine& line : edit->lines_) {
        if (line.slot && line.slot->group == SlotGroup::Value &&
            line.slot->slot >= model.GetFirstSpecialSlot())
            model.SetSpecialText(line.slot->slot, SpecialTextOfLine(line));
    }
    // The values as the restore takes them.
    for (const RestoreValue& value : data.values) {
        // The values are placed as the restore would take them; a register the model has no slot
        // for is skipped.
        if (const std::optional<SlotKey> key = model.SlotAt(static_cast<int>(value.reg)))
            model.SetValue(*key, value.value);
    }
    for (const RestoreText& text : data.texts) {
        if (const std::optional<SlotKey> key = model.SlotAt(static_cast<int>(text.reg)))
            model.SetText(*key, text.text);
    }
    // loaded_ now equals model_, so nothing counts as changed yet.
    edit->TakeAsUnchanged();
    return edit;
}

// Both models hold what the edited one holds.
void SetUpFileEdit::TakeAsUnchanged() {
    // Only slots that have a line are copied; string slots by text, value slots together with
    // their special text.
    for (const SetUpFileLine& line : lines_) {
        if (!line.slot)
            continue;
        const SlotKey key = *line.slot;
        if (key.group == SlotGroup::String) {
            loaded_->SetText(key, model_->GetValueText(key));
            continue;
        }
        loaded_->SetValue(key, model_->GetValue(key));
        if (key.group == SlotGroup::Value)
            loaded_->SetSpecialText(key.slot, model_->GetSpecialText(key.slot));
    }
}

std::vector<SlotKey> SetUpFileEdit::SlotsLabelled(const std::string& label) const {
    std::vector<SlotKey> keys;
    const std::string wanted = LabelKey(label);
    for (const SetUpFileLine& line : lines_) {
        // The not-used slot is never offered. Labels are matched through LabelKey, so "speed"
        // finds "Speed:", and a slot found on several lines is listed once.
        if (line.slot && !(*line.slot == SlotKey{family_.notUsedSlot}) &&
            LabelKey(line.label) == wanted &&
            std::find(keys.begin(), keys.end(), *line.slot) == keys.end())
            keys.push_back(*line.slot);
    }
    return keys;
}

std::string SetUpFileEdit::LabelOf(SlotKey key) const {
    // The first line linked to the slot gives its label as the file spells it; otherwise the
    // model's label is used.
    for (const SetUpFileLine& line : lines_) {
        if (line.slot == key)
            return line.label;
    }
    return model_->GetLabel(key, true);
}

SetUpFileEdit::Shown SetUpFileEdit::ShownText(const CSetUpModel& model, SlotKey key) const {
    // A string slot has no unit, the not-used slot always shows "0", and a password slot is masked
    // but keeps its unit.
    if (key.group == SlotGroup::String)
        return {model.GetValueText(key), ""};
    if (key == SlotKey{family_.notUsedSlot})
        return {"0", ""};
    if (model.IsPasswordSlot(key))
        return {kMaskedValue, model.GetUnit(key)};
    return {model.GetValueText(key), model.GetUnit(key)};
}

bool SetUpFileEdit::SlotChanged(SlotKey key) const {
    // Strings compare by text and every other slot by value, each against the loaded_ baseline.
    if (key.group == SlotGroup::String)
        return model_->GetValueText(key) != loaded_->GetValueText(key);
    return model_->GetValue(key) != loaded_->GetValue(key);
}

std::vector<SetUpFileChange> SetUpFileEdit::Changes() const {
    std::vector<SetUpFileChange> changes;
    for (const SetUpFileLine& line : lines_) {
        if (!line.slot || !SlotChanged(*line.slot))
            continue;
        // Joins value text and unit with a blank, omitting the blank when there is no unit; each
        // change holds the old text (loaded_) before the new (model_).
        const auto text = [&](const CSetUpModel& model) {
            const Shown shown = ShownText(model, *line.slot);
            return shown.unit.empty() ? shown.text : shown.text + " " + shown.unit;
        };
        changes.push_back({*line.slot, line.label, text(*loaded_), text(*model_)});
    }
    return changes;
}

// A line is written anew when its value changed or a change elsewhere changes what it shows (the
// decimals or unit that follow another slot); otherwise it stays as it was, byte for byte.
std::string SetUpFileEdit::LineNow(const SetUpFileLine& line) const {
    if (!line.slot)
        return line.text;
    const SlotKey key = *line.slot;
    // An unchanged slot can still need rewriting when its shown text moved, for example decimals
    // that follow another slot.
    if (!SlotChanged(key) && ShownText(*model_, key) == ShownText(*loaded_, key))
        return line.text;
    const int reg = model_->GetSlotRegister(key);
    const std::string end = LineEndOf(line.text);
    if (key.group == SlotGroup::String)
        return CSetUpFile::FormatStringLine(reg, model_->GetValueText(key), line.label) + end;
    // The not-used slot is always written with value 0.
    const float value = key == SlotKey{family_.notUsedSlot} ? 0.0F : model_->GetValue(key);
    const Shown shown = ShownText(*model_, key);
    return CSetUpFile::FormatValueLine(reg, value, line.label, shown.text, shown.unit) + end;
}

bool SetUpFileEdit::Save(CSetUpFile& file, std::time_t now, OwnerHandle owner) {
    Prompter& prompter = file.GetPrompter();
    std::vector<std::string> setUp;
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        (i < valueLines_ ? setUp : strings).push_back(LineNow(lines_[i]));
    std::string userInfo;
    // The user info gets the edited line with the save's time stamp, as WithEditedLine places it.
    for (const std::string& line : WithEditedLine(userInfo_, SetUpFileTimeStamp(now)))
        userInfo += line + kLineEnd;
    // A text the file cannot keep is refused before the file is touched.
    for (const std::string& line : strings) {
        const CodePageBytes bytes = ToCodePage(line);
        if (!bytes.Ok()) {
            prompter.ShowError(owner, LoadStringWith(str::kCharacterNotInFile, {bytes.refused}));
            return false;
        }
    }
    if (file.CreateForWrite(owner) != SetUpFileResult::Ok) {
        prompter.ShowError(owner, LoadString(str::kSetUpFileNotSaved));
        return false;
    }
    // Header, content, then "[End]"; empty content writes no line. The kept lines already carry
    // line ends, so none is added, and the raw sections are decoded because WriteLine encodes into
    // the code page.
    const auto section = [&](SetUpFileSection which, const std::string& content) {
        return file.WriteSectionHeader(which, owner) == SetUpFileResult::Ok &&
               (content.empty() || file.WriteLine(content, owner, false) == SetUpFileResult::Ok) &&
               file.WriteSectionHeader(kSectionEnd, owner) == SetUpFileResult::Ok;
    };
    // The chain stops at the first failed section, leaving a file without FILE_OK, which the
    // readers reject; the file is closed either way.
    const bool written = section(kSectionFileId, FromCodePage(fileId_)) &&
                         section(kSectionInstrId, FromCodePage(instrId_)) &&
                         section(kSectionUserInfo, userInfo) &&
                         section(kSectionSetUp, Joined(setUp)) &&
                         (!hasStrings_ || section(kSectionStrSetUp, Joined(strings))) &&
                         section(kSectionFileOk, FromCodePage(fileOk_));
    file.Close();
    if (!written) {
        prompter.ShowError(owner, LoadString(str::kSetUpFileNotSaved));
        return false;
    }
    // After a full write the lines take their written text, so the next save compares against what
    // is now on disk.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        lines_[i].text = i < valueLines_ ? setUp[i] : strings[i - valueLines_];
    userInfo_ = WithEditedLine(userInfo_, SetUpFileTimeStamp(now));
    TakeAsUnchanged();
    return true;
}

std::vector<std::string> WithEditedLine(std::vector<std::string> lines, const std::string& stamp) {
    const std::string edited = LoadStringWith(str::kEditedInfoLine, {stamp});
    const std::string mark = LoadStringWith(str::kEditedInfoLine, {""});
    // mark is the edited line with an empty stamp; the first line starting with it is replaced, so
    // repeated saves update one line.
    const auto earlier = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, mark.size(), mark) == 0;
    });
    if (earlier != lines.end()) {
        *earlier = edited;
        return lines;
    }
    // Otherwise the first of the trailing empty lines is used: {"a", "", ""} gets the edited line
    // at index 1. With none empty the line is appended while fewer than kUserInfoLines exist, else
    // the last line is overwritten.
    std::size_t used = lines.size();
    while (used > 0 && lines[used - 1].empty())
        --used;
    if (used < lines.size())
        lines[used] = edited;
    else if (lines.size() < static_cast<std::size_t>(kUserInfoLines))
        lines.push_back(edited);
    else
        lines.back() = edited;
    return lines;
}

bool SetSlotFromText(CSetUpModel& model, SlotKey key, const std::string& text, Prompter& prompter,
                     OwnerHandle owner) {
    // A text must encode in the code page and fit in twice kStringRegisters bytes.
    if (key.group == SlotGroup::String) {
        const CodePageBytes bytes = ToCodePage(text);
        if (!bytes.Ok()) {
            prompter.ShowError(owner,
                               LoadStringWith(str::kCharacterNotInCodePage, {bytes.refused}));
            return false;
        }
        if (bytes.bytes.size() > 2 * static_cast<std::size_t>(kStringRegisters)) {
            prompter.ShowError(
                owner, LoadStringWith(str::kTextTooLong, {std::to_string(2 * kStringRegisters)}));
            return false;
        }
        model.SetText(key, text);
        return true;
    }
    if (model.IsChoice(key)) {
        // A choice is matched first by name, compared through LabelKey, then by its position. With
        // first 200 and last 203, "2" sets value 2, while "7" is refused with the list of
        // positions and names.
        const int first = model.GetChoiceFirst(key);
        const int last = model.GetChoiceLast(key);
        for (int id = first; id <= last; ++id) {
            if (LabelKey(LoadString(id)) == LabelKey(text)) {
                model.SetValue(key, static_cast<float>(id - first));
                return true;
            }
        }
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        // Only digits and fewer than six of them, so strtol cannot overflow; anything else gives
        // -1.
        const long position =
            digits && text.size() < 6 ? std::strtol(text.c_str(), nullptr, 10) : -1L;
        if (position < 0 || position > last - first) {
            std::string choices;
            for (int id = first; id <= last; ++id)
                choices += "\n   " + std::to_string(id - first) + "  " + LoadString(id);
            prompter.ShowError(owner, LoadStringWith(str::kNotAChoice, {text}) + choices);
            return false;
        }
        model.SetValue(key, static_cast<float>(position));
        return true;
    }
    // Any other value is parsed by ParseEnteredValue, and the slot is left as it was when
    // entered.ok is false.
    const EnteredValue entered = ParseEnteredValue(text, prompter, owner);
    if (!entered.ok)
        return false;
    model.SetValue(key, entered.value);
    return true;
}

} // namespace pondix
