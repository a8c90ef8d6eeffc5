/*
 * Backs up one instrument's set-up into a set-up file. RunBackup checks the family, the file
 * choice and the user text before any line traffic, then reads the type and state, lets the
 * family's model read the whole set-up, and builds every line in memory before the file is
 * created. The file is written as a chain of sections (header, content, end header), the first
 * failing write stopping the chain, and it is closed either way. The helpers turn the model's
 * values into file lines, masking password slots and cleaning instrument texts so that no line
 * reads as a section line.
 */
#include "files/backup.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/setup_file_families.h"
#include "instrument/code_page_codec.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

#include <array>
#include <cstdio>
#include <memory>

namespace pondix {
namespace {

// Written as the value text of a password slot instead of the model's text.
constexpr const char* kMaskedValue = "****";
constexpr const char* kLineEnd = "\r\n";

// The labels of the identification lines, in the order of CInstrumentInfo::Fields().
constexpr std::array<int, 15> kIdentLabelIds = {11000, 11001, 11002, 11003, 11014,
                                                11012, 11013, 11010, 11011, 11004,
                                                11005, 11006, 11007, 11008, 11009};

// snprintf cuts a result longer than 63 characters rather than writing past the buffer.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Decimal(long long value) {
    return std::to_string(value);
}

// A label or unit that came from the instrument, made safe for a line of the file: control
// characters become blanks and a leading "[" (which a reader takes for a section line) a "(".
std::string FileSafe(std::string text) {
    // Compared as unsigned so UTF-8 bytes (0x80 and up) stay; "Flow\tRate" becomes "Flow Rate" and
    // "[m3]" becomes "(m3]".
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    if (!text.empty() && text.front() == '[')
        text.front() = '(';
    return text;
}

std::vector<std::string> InstrIdLines(const CInstrumentInfo& info) {
    std::vector<std::string> lines;
    const auto& fields = CInstrumentInfo::Fields();
    // The same index picks the label from kIdentLabelIds, so Fields() must not hold more than its
    // 15 entries.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const IdentField& field = fields[i];
        float value = 0.0F;
        std::string text;
        if (field.floatField != nullptr) {
            value = info.*field.floatField;
            // The type code is written as the type's name and the serial number through its own
            // conversion; any other float field gets no decimals, so 12.6 is written "13".
            if (field.reg == reg::kIdentTypeCode)
                text = TypeName(info.typeIndex);
            else if (field.reg == reg::kIdentSerialNumber)
                text = SerialNumberTextFromFloat(value);
            else
                text = Printf("%.0f", value);
        } else {
            const std::int32_t n = info.*field.intField;
            // An int field still gives the line its numeric value, as a float.
            value = static_cast<float>(n);
            text = Decimal(n);
        }
        lines.push_back(
            CSetUpFile::FormatValueLine(field.reg, value, LoadString(kIdentLabelIds[i]), text, ""));
    }
    return lines;
}

// A text parameter is written as it is; one holding a tab or a line end would be misread.
bool StorableString(const std::string& text) {
    return text.find_first_of("\t\r\n") == std::string::npos;
}

// The SET_UP lines: normal, special and (where the family has it) batch group.
std::vector<std::string> SetUpLines(const CSetUpModel& model, const SetUpFileFamily& family) {
    std::vector<std::string> lines;
    const CInstrumentInfo info = model.GetInstrumentInfo();
    // The family's not-used slot always gets a fixed line with value 0, "0" as text and the
    // not-used label, whatever the model holds.
    auto valueLine = [&](int reg, int slot) {
        if (slot == family.notUsedSlot)
            return CSetUpFile::FormatValueLine(reg, 0.0F, LoadString(str::kNotUsedLabel), "0", "");
        const std::string text =
            model.IsPasswordSlot(slot) ? std::string(kMaskedValue) : model.GetValueText(slot);
        return CSetUpFile::FormatValueLine(reg, model.GetValue(slot),
                                           FileSafe(model.GetLabel(slot)), text,
                                           FileSafe(model.GetUnit(slot)));
    };
    // Values sit 2 registers apart: first register 100 and k = 3 give register 106.
    for (int k = 0; k < info.numberOfNormalSetUp; ++k)
        lines.push_back(
            valueLine(info.firstNormalSetUpReg + 2 * k, model.GetFirstNormalSlot() + k));
    for (int k = 0; k < info.numberOfSpecialSetUp; ++k)
        lines.push_back(
            valueLine(info.firstSpecialSetUpReg + 2 * k, model.GetFirstSpecialSlot() + k));
    // Families without batch and text parameters end after the normal and special groups.
    if (!family.batchAndStrings)
        return lines;
    // Batch lines go straight to FormatValueLine, without the not-used or password handling of
    // valueLine.
    for (int k = 0; k < info.numberOfBatchSetUp; ++k) {
        const SlotKey slot{SlotGroup::Batch, model.GetFirstBatchSlot() + k};
        lines.push_back(
            CSetUpFile::FormatValueLine(info.firstBatchSetUpReg + 2 * k, model.GetValue(slot),
                                        FileSafe(model.GetLabel(slot, true)),
                                        model.GetValueText(slot), FileSafe(model.GetUnit(slot))));
    }
    return lines;
}

// The STR_SET_UP lines; false with the label of a text that a file cannot keep.
bool StringLines(const CSetUpModel& model, std::vector<std::string>& lines,
                 std::string& refusedLabel) {
    const CInstrumentInfo info = model.GetInstrumentInfo();
    // Text parameters sit 6 registers apart, so k = 2 is the first register plus 12.
    for (int k = 0; k < info.numberOfStringSetUp; ++k) {
        const SlotKey slot{SlotGroup::String, model.GetFirstStringSlot() + k};
        const std::string label = FileSafe(model.GetLabel(slot));
        const std::string text = model.GetValueText(slot);
        // The first text that cannot be stored stops the loop; refusedLabel is only set on this
        // path.
        if (!StorableString(text)) {
            refusedLabel = label;
            return false;
        }
        lines.push_back(
            CSetUpFile::FormatStringLine(info.firstStringSetUpReg + 6 * k, text, label));
    }
    return true;
}

// The length in bytes of the first count characters of a UTF-8 text: each is one byte in the file.
std::size_t CharactersPrefix(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut never splits a character. With
        // "aé b" and count 2, the lead byte of the blank at index 3 is the third character and 3
        // is returned, keeping "aé".
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U;
        if (!continuation && characters++ == count)
            return i;
    }
    // A text of count characters or fewer is kept whole.
    return text.size();
}

std::string WithLineEnds(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last included, ends in CR LF; no lines give an empty text, which the section
    // writer then skips.
    for (const std::string& line : lines)
        text += line + kLineEnd;
    return text;
}

} // namespace

std::vector<std::string> UserInfoLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The test allows from == size, so an empty text or one ending in LF yields a last empty line;
    // lines past the eighth are dropped.
    while (from <= text.size() && static_cast<int>(lines.size()) < kUserInfoLines) {
        std::size_t end = text.find('\n', from);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(from, end - from);
        // A CR before the LF is dropped, so LF and CR LF texts give the same lines. "a\r\nb\n"
        // gives "a", "b", "" and then five empty lines from the resize.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Cut to 145 characters, not bytes, through CharactersPrefix.
        line.resize(CharactersPrefix(line, kUserInfoLineLength));
        lines.push_back(line);
        if (last)
            break;
        from = end + 1;
    }
    lines.resize(kUserInfoLines);
    return lines;
}

std::string ProposedUserInfo(int typeIndex, int address, std::time_t now) {
    char stamp[64] = {};
    const std::tm* local = std::localtime(&now);
    // When no local time is known or the stamp does not fit, the first line is left empty; the
    // type and address lines follow anyway.
    if (local == nullptr || std::strftime(stamp, sizeof stamp, "%Y-%m-%d  %H:%M", local) == 0)
        stamp[0] = '\0';
    return std::string(stamp) + kLineEnd + LoadString(str::kInstrumentType) + " " +
           TypeName(typeIndex) + kLineEnd + LoadString(str::kInstrumentAddress) + " " +
           Decimal(address);
}

std::string BackupCaption(int typeIndex, int address) {
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    // Five question marks stand for the family's text when the type has no set-up files.
    return (family != nullptr ? LoadString(family->backupCaptionId) : std::string("?????")) + " " +
           Decimal(address);
}

BackupOutcome RunBackup(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                        const std::string& userInfo, OwnerHandle owner) {
    Prompter& prompter = comm.GetPrompter();
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    if (family == nullptr) {
        // An instrument without a set-up (an I/O module) has nothing to keep in a file.
        prompter.ShowError(owner, LoadString(str::kUnsupportedInstrument));
        return BackupOutcome::NotAFamily;
    }
    if (family->makeModel == nullptr) {
        prompter.Ask({owner, LoadString(str::kPelNotImplemented), PromptIcon::None,
                      PromptButtons::Ok, PromptCaption::PlatformDefault});
        return BackupOutcome::NotImplemented;
    }
    // Every failure message from here on starts with this prefix; fail shows prefix, message and
    // extra and yields Failed.
    const std::string p = LoadString(str::kBackupFailed) + "\n";
    auto fail = [&](int messageId, const std::string& extra = {}) {
        prompter.ShowError(owner, p + LoadString(messageId) + extra);
        return BackupOutcome::Failed;
    };

    // Taken before the instrument is read; the closing section gets its own stamp, so the file
    // holds both start and end times.
    const std::string startStamp = SetUpFileTimeStamp(std::time(nullptr));
    if (!file.IsFileSelected()) {
        prompter.ShowError(owner, p + LoadString(str::kNoFileSelected));
        return BackupOutcome::NoFile;
    }
    // A line beginning with "[" would end the section for every reader: refused before anything
    // is read or written.
    const std::vector<std::string> userLines = UserInfoLines(userInfo);
    // All eight lines are checked, the padded empty ones passing; a line the file's code page
    // cannot hold is refused with the offending character.
    for (const std::string& line : userLines) {
        if (!line.empty() && line.front() == '[') {
            prompter.ShowError(owner, p + LoadString(str::kUserTextBracket));
            return BackupOutcome::BadUserText;
        }
        const CodePageBytes bytes = ToCodePage(line);
        if (!bytes.Ok()) {
            prompter.ShowError(owner,
                               p + LoadStringWith(str::kCharacterNotInFile, {bytes.refused}));
            return BackupOutcome::BadUserText;
        }
    }

    const TypeIndexResult type = ReadTypeIndex(comm, address, reg::kType, owner);
    if (!type.ok)
        return fail(str::kCommunicationError);
    // The instrument found at the address must be of the dialog's type; otherwise the family's own
    // message is shown.
    if (type.typeIndex != typeIndex)
        return fail(family->wrongInstrumentId);
    const StateResult state = ReadStateAndOfferStart(comm, address, reg::kState, false, owner);
    if (!state.ok)
        return fail(str::kCommunicationError);
    // Only the wait-for-start, normal and error states allow a backup.
    if (state.state != kStateWaitForStart && state.state != kStateNormal &&
        state.state != kStateError)
        return fail(str::kWrongState);

    const std::unique_ptr<CSetUpModel> model = family->makeModel(comm);
    // Init gets the prefix; on its failure no further message is shown here.
    if (!model->Init(address, p, owner))
        return BackupOutcome::Failed;
    if (!model->ReadSetup(true, true, owner))
        return fail(str::kCommunicationError);
    // Every line is built before CreateForWrite, so a failed read or a refused text leaves the
    // chosen file as it was.
    const std::vector<std::string> setUpLines = SetUpLines(*model, *family);
    std::vector<std::string> stringLines;
    std::string refusedLabel;
    if (family->batchAndStrings && !StringLines(*model, stringLines, refusedLabel))
        return fail(str::kStringNotStorable, " " + refusedLabel);

    // This message has no prefix; NoFile lets the user choose a file again.
    if (file.CreateForWrite(owner) != SetUpFileResult::Ok) {
        prompter.ShowError(owner, LoadString(str::kBackupFailed));
        return BackupOutcome::NoFile;
    }
    auto section = [&](SetUpFileSection which, const std::string& content) {
        // The && chain stops at the first write that fails; empty content writes only the two
        // headers.
        return file.WriteSectionHeader(which, owner) == SetUpFileResult::Ok &&
               (content.empty() || file.WriteLine(content, owner, false) == SetUpFileResult::Ok) &&
               file.WriteSectionHeader(kSectionEnd, owner) == SetUpFileResult::Ok;
    };
    // The file-ok section comes last, so a file cut short by a failed write lacks it; the text
    // section is written only for families that have it.
    const bool written =
        section(kSectionFileId, startStamp + kLineEnd) &&
        section(kSectionInstrId, WithLineEnds(InstrIdLines(model->GetInstrumentInfo()))) &&
        section(kSectionUserInfo, WithLineEnds(userLines)) &&
        section(kSectionSetUp, WithLineEnds(setUpLines)) &&
        (!family->batchAndStrings || section(kSectionStrSetUp, WithLineEnds(stringLines))) &&
        section(kSectionFileOk, SetUpFileTimeStamp(std::time(nullptr)) + kLineEnd);
    // Closed on success and on failure alike.
    file.Close();
    if (!written) {
        prompter.ShowError(owner, LoadString(str::kBackupFailed));
        return BackupOutcome::Failed;
    }
    // Success is shown as well, with an information icon.
    prompter.Ask({owner, LoadString(str::kBackupSucceeded), PromptIcon::Information,
                  PromptButtons::Ok, PromptCaption::PlatformDefault});
    return BackupOutcome::Done;
}

} // namespace pondix
