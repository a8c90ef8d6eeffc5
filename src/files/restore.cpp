#include "files/restore.h"

#include "comm/serial_comm.h"
#include "files/setup_file_families.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_model.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace pondix {
namespace {

constexpr int kEnterRestoreCommand = 101;
constexpr int kSaveAndExitCommand = 102;
constexpr int kExitWithoutSaveCommand = 103;
constexpr int kCheckSetUpCommand = 105;
constexpr int kWriteRetries = 3;
constexpr int kTextRegisters = 6;
// The command error of a check that set some parameters to their defaults.
constexpr std::uint16_t kSetToDefaults = 166;

// A line of the report: the text, a tab, the count. The tab stands between the two columns of
// the report, so that a box can line the counts up whatever its font.
std::string Counted(int id, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d", n);
    return LoadString(id) + "\t" + number;
}

bool AskYes(Prompter& prompter, OwnerHandle owner, const std::string& text) {
    return prompter.Ask({owner, text, PromptIcon::Warning, PromptButtons::YesNo,
                         PromptCaption::PlatformDefault}) == PromptAnswer::Yes;
}

// The questions of a file that does not match the instrument in version or program; false when
// the user said No.
bool VersionsAccepted(Prompter& prompter, OwnerHandle owner, const CInstrumentInfo& f,
                      const CInstrumentInfo& i) {
    if (f.setUpVersion != i.setUpVersion)
        return AskYes(prompter, owner, LoadString(str::kSetUpVersionMismatch));
    const bool mismatch = f.numberOfSpecialSetUp > 0
                              ? i.numberOfSpecialSetUp <= 0 || f.programNumber != i.programNumber ||
                                    f.programVersion != i.programVersion
                              : i.numberOfSpecialSetUp > 0;
    return !mismatch || AskYes(prompter, owner, LoadString(str::kSetUpFileMismatch));
}

const RestoreValue* FindValue(const std::vector<RestoreValue>& values, int reg) {
    for (const RestoreValue& value : values) {
        if (value.reg == static_cast<unsigned>(reg))
            return &value;
    }
    return nullptr;
}

// What the user says to the communication parameters a file changes.
enum class CommChange {
    Accepted,   // no change, or the user goes on
    Refused,    // the user answered No
    ReadFailed, // the present values could not be read (reported)
};

// Restoring another instrument's file can move this one off the line: the communication
// parameters the file changes are named and the user asked.
CommChange CommParametersAccepted(CSerialComm& comm, const SetUpFileFamily& family, int address,
                                  const CInstrumentInfo& instr, const RestoreFileData& data,
                                  OwnerHandle owner) {
    const std::unique_ptr<CSetUpModel> texts = family.makeModel(comm);
    texts->SetInstrumentInfo(instr);
    std::string changes;
    for (const int slot : family.commSlots) {
        const int reg = texts->GetSlotRegister(slot);
        if (texts->SlotAt(reg) != SlotKey{slot})
            continue; // a slot this instrument does not have
        const RestoreValue* wanted = FindValue(data.values, reg);
        if (wanted == nullptr)
            continue;
        float present = 0.0F;
        const ModbusResult result =
            comm.ReadFloats(address, reg, 1, Exchange::Interactive(owner, kWriteRetries), &present);
        if (result != kModbusOk) {
            ReportModbusFailure(comm, result, true, owner);
            return CommChange::ReadFailed;
        }
        if (present == wanted->value)
            continue;
        texts->SetValue(slot, present);
        const std::string before = texts->GetValueText(slot);
        texts->SetValue(slot, wanted->value);
        changes +=
            "\n   " + texts->GetLabel(slot) + " " + before + " -> " + texts->GetValueText(slot);
    }
    if (changes.empty())
        return CommChange::Accepted;
    const std::string text = LoadString(str::kCommParametersChange) + "\n" + changes + "\n\n" +
                             LoadString(str::kCommParametersQuestion);
    return comm.GetPrompter().Ask({owner, text, PromptIcon::Warning, PromptButtons::YesNo,
                                   PromptCaption::PlatformDefault, true}) == PromptAnswer::Yes
               ? CommChange::Accepted
               : CommChange::Refused;
}

} // namespace

std::string RestoreCaption(int typeIndex, int address) {
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    return (family != nullptr ? LoadString(family->restoreCaptionId) : std::string("???????")) +
           " " + std::to_string(address);
}

bool ReadRestoreFile(CSetUpFile& file, const CInstrumentInfo& instr, OwnerHandle owner,
                     RestoreFileData& data, const std::string& failure) {
    Prompter& prompter = file.GetPrompter();
    data = RestoreFileData{};
    if (file.OpenForRead(owner, true) != SetUpFileResult::Ok) {
        if (!failure.empty())
            prompter.ShowError(owner, failure);
        return false;
    }
    auto notValid = [&] {
        file.Close();
        prompter.ShowError(owner, (failure.empty() ? "" : failure + "\n") +
                                      LoadString(str::kNotValidSetUpFile));
        return false;
    };
    if (file.Validate(false, owner) != SetUpFileResult::Ok ||
        data.info.ReadFromSetUpFile(file, false, owner) != 0 ||
        file.FindSection(kSectionSetUp, owner) != SetUpFileResult::Ok)
        return notValid();
    for (;;) {
        RestoreValue value;
        const SetUpFileResult result = file.ReadValueLine(owner, value.reg, value.value);
        if (result == SetUpFileResult::EndOfSection)
            break;
        if (result != SetUpFileResult::Ok || data.values.size() >= kRestoreMaxValues ||
            value.reg % 2 != 0 || value.reg < static_cast<unsigned>(kRestoreFirstValueReg) ||
            value.reg > static_cast<unsigned>(kRestoreLastValueReg))
            return notValid();
        data.values.push_back(value);
    }
    const SetUpFileResult strings = file.FindSection(kSectionStrSetUp, owner);
    if (strings == SetUpFileResult::SectionNotFound) {
        file.Close();
        return true;
    }
    if (strings != SetUpFileResult::Ok)
        return notValid();
    // A text line must name a text parameter of the connected instrument's string group.
    const long long first = instr.firstStringSetUpReg;
    const long long last = first + kTextRegisters * (instr.numberOfStringSetUp - 1LL);
    for (;;) {
        RestoreText text;
        const SetUpFileResult result = file.ReadStringLine(owner, text.reg, text.text);
        if (result == SetUpFileResult::EndOfSection)
            break;
        const long long reg = text.reg;
        if (result != SetUpFileResult::Ok || data.texts.size() >= kRestoreMaxTexts || reg < first ||
            reg > last || (reg - first) % kTextRegisters != 0)
            return notValid();
        data.texts.push_back(std::move(text));
    }
    file.Close();
    return true;
}

bool WriteValueRange(CSerialComm& comm, int address, const std::vector<RestoreValue>& values,
                     int low, int high, OwnerHandle owner, int& written) {
    written = 0;
    std::vector<float> block;
    int start = 0;
    auto writeBlock = [&] {
        if (block.empty())
            return true;
        const ModbusResult result =
            comm.WriteFloats(address, start, static_cast<int>(block.size()),
                             Exchange::Interactive(owner, kWriteRetries), block.data());
        if (result != kModbusOk) {
            ReportModbusFailure(comm, result, true, owner);
            return false;
        }
        written += static_cast<int>(block.size());
        block.clear();
        return true;
    };
    // Entries outside the range leave an open run open.
    for (const RestoreValue& value : values) {
        const auto reg = static_cast<long long>(value.reg);
        if (reg < low || reg > high)
            continue;
        if (!block.empty() && reg != start + 2LL * static_cast<long long>(block.size())) {
            if (!writeBlock())
                return false;
        }
        if (block.empty())
            start = static_cast<int>(reg);
        block.push_back(value.value);
        if (static_cast<int>(block.size()) == kMaxFloatCount && !writeBlock())
            return false;
    }
    return writeBlock();
}

namespace {

// One restore into one instrument, as its named steps. Each step shows its own failure; after the
// restore state was entered a failed step leaves it with Abort.
class RestoreRun {
public:
    RestoreRun(CSerialComm& comm, const SetUpFileFamily& family, int address, OwnerHandle owner)
        : comm_(comm), prompter_(comm.GetPrompter()), family_(family), address_(address),
          owner_(owner), failed_(LoadString(str::kRestoreFailed)) {}

    // The instrument is identified and the file read and checked against it (family, type,
    // versions, the communication parameters it changes); every question is asked here, before
    // anything is written. An outcome ends the restore.
    std::optional<RestoreOutcome> CheckFileAgainstInstrument(CSetUpFile& file, int typeIndex) {
        if (!file.IsFileSelected()) {
            Fail("\r\n", str::kNoFileSelected);
            return RestoreOutcome::NoFile;
        }
        if (!AskYes(prompter_, owner_,
                    LoadString(str::kRestoreQuestion) + " " + std::to_string(address_) + " ?"))
            return RestoreOutcome::NotDone;
        if (instr_.ReadFromInstrument(comm_, address_, owner_) == 0)
            return Fail("\r\n", str::kCommunicationError);
        if (instr_.typeIndex != typeIndex)
            return Fail("\n", family_.wrongInstrumentId);
        if (!ReadRestoreFile(file, instr_, owner_, data_, failed_))
            return RestoreOutcome::Failed;
        if (data_.info.typeIndex != typeIndex) {
            if (family_.askedFileType == 0 || data_.info.typeIndex != family_.askedFileType)
                return Fail("\n", family_.wrongFileId);
            if (!AskYes(prompter_, owner_, LoadString(family_.askedFileQuestionId)))
                return RestoreOutcome::NotDone;
        }
        if (!VersionsAccepted(prompter_, owner_, data_.info, instr_))
            return RestoreOutcome::NotDone;
        switch (CommParametersAccepted(comm_, family_, address_, instr_, data_, owner_)) {
        case CommChange::Refused:
            return RestoreOutcome::NotDone;
        case CommChange::ReadFailed:
            return Fail("\n", str::kCommunicationError);
        case CommChange::Accepted:
            break;
        }
        return std::nullopt;
    }

    // Puts the instrument into its remote restore state. An outcome ends the restore.
    std::optional<RestoreOutcome> EnterRestoreState() {
        // A restore that was cut off leaves the instrument in its restore state with part of a
        // file, where it refuses to enter the state again: it is sent back to its previous
        // set-up, and the user told so, before this restore goes any further.
        std::uint16_t stateBefore = 0;
        if (const ModbusResult result =
                comm_.ReadRegisters(address_, reg::kState, 1,
                                    Exchange::Interactive(owner_, kWriteRetries), &stateBefore);
            result != kModbusOk) {
            ReportModbusFailure(comm_, result, true, owner_);
            return Fail("\n", str::kCommunicationError);
        }
        if (stateBefore == kStateRemoteRestore) {
            const bool left = ExitWithoutSave();
            return Fail("\n", left ? str::kEarlierRestoreUndone : str::kRestoreStateNotLeft);
        }
        if (!SendCommand(comm_, address_, kEnterRestoreCommand, true, failed_ + "\n",
                         failed_ + "\n" + LoadString(str::kCommunicationError), owner_)) {
            // The answer may have been lost after the instrument took the command: one that did
            // enter the restore state is told to leave it.
            std::uint16_t state = 0;
            if (comm_.ReadRegisters(address_, reg::kState, 1, Exchange::Silent(kWriteRetries),
                                    &state) == kModbusOk &&
                state == kStateRemoteRestore)
                (void)ExitWithoutSave();
            return RestoreOutcome::Failed;
        }
        return std::nullopt;
    }

    // Writes every value of the file that lies in the instrument's normal, special and batch
    // groups, then every text where the instrument has a string group; false at the first
    // failure (reported).
    bool WriteGroups() {
        const struct {
            int first;
            int count;
        } groups[] = {{instr_.firstNormalSetUpReg, instr_.numberOfNormalSetUp},
                      {instr_.firstSpecialSetUpReg, instr_.numberOfSpecialSetUp},
                      {instr_.firstBatchSetUpReg, instr_.numberOfBatchSetUp}};
        for (const auto& group : groups) {
            if (group.count <= 0)
                continue;
            int written = 0;
            if (!WriteValueRange(comm_, address_, data_.values, group.first,
                                 group.first + 2 * (group.count - 1), owner_, written))
                return false;
            restored_ += written;
        }
        if (instr_.numberOfStringSetUp <= 0)
            return true;
        for (const RestoreText& text : data_.texts) {
            if (!WriteText(comm_, address_, static_cast<int>(text.reg), kTextRegisters, text.text,
                           true, owner_))
                return false;
            ++restored_;
        }
        return true;
    }

    // The instrument checks what it was given (where the family's does) and saves it, leaving
    // the restore state; false when either failed.
    bool CheckAndSave() {
        if (family_.checksRestore) {
            const ModbusResult result = comm_.WriteCoil(
                address_, kCheckSetUpCommand, true, Exchange::Interactive(owner_, kWriteRetries));
            if (result == kExceptionIllegalDataValue || result == kExceptionNegativeAcknowledge) {
                std::uint16_t code = 0;
                if (comm_.ReadRegisters(address_, reg::kCommandError, 1,
                                        Exchange::Interactive(owner_, kWriteRetries),
                                        &code) != kModbusOk)
                    return false;
                defaults_ = code == kSetToDefaults;
            } else if (result != kModbusOk) {
                return false;
            }
        }
        return SendCommand(comm_, address_, kSaveAndExitCommand, true, failed_ + "\n", "", owner_);
    }

    // After the restore state was entered every failure leaves it without saving; the message
    // says the previous set-up is back only when the instrument took that command.
    RestoreOutcome Abort() {
        const bool left = ExitWithoutSave();
        prompter_.ShowError(
            owner_, failed_ + "\n" +
                        LoadString(left ? str::kPreviousSetUpBack : str::kRestoreStateNotLeft));
        return RestoreOutcome::Failed;
    }

    // The counts of the restore, shown to the user.
    RestoreReport Report() {
        RestoreReport counts;
        counts.inFile = data_.ParametersInFile();
        counts.inInstrument = instr_.numberOfSpecialSetUp + instr_.numberOfStringSetUp +
                              instr_.numberOfBatchSetUp + instr_.numberOfNormalSetUp;
        counts.restored = restored_;
        counts.defaults = defaults_;
        counts.warnings =
            defaults_ || counts.inFile != counts.inInstrument || counts.inFile != counts.restored;
        std::string text =
            LoadString(counts.warnings ? str::kRestoreWithWarnings : str::kRestoreSucceeded) +
            "\n\n" + Counted(str::kParametersInFile, counts.inFile) + "\n" +
            Counted(str::kParametersInInstr, counts.inInstrument) + "\n" +
            Counted(str::kRestoredParameters, counts.restored);
        if (counts.warnings && counts.defaults)
            text += "\n\n" + LoadString(str::kSomeSetToDefault);
        prompter_.Ask({owner_, text,
                       counts.warnings ? PromptIcon::Warning : PromptIcon::Information,
                       PromptButtons::Ok, PromptCaption::PlatformDefault});
        return counts;
    }

private:
    RestoreOutcome Fail(const std::string& separator, int messageId) {
        prompter_.ShowError(owner_, failed_ + separator + LoadString(messageId));
        return RestoreOutcome::Failed;
    }
    bool ExitWithoutSave() {
        return SendCommand(comm_, address_, kExitWithoutSaveCommand, false, "", "", owner_);
    }

    CSerialComm& comm_;
    Prompter& prompter_;
    const SetUpFileFamily& family_;
    int address_;
    OwnerHandle owner_;
    std::string failed_; // "Restore operation failed !"
    CInstrumentInfo instr_;
    RestoreFileData data_;
    int restored_ = 0;
    bool defaults_ = false;
};

} // namespace

RestoreOutcome RunRestore(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                          OwnerHandle owner, RestoreReport* report) {
    Prompter& prompter = comm.GetPrompter();
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    if (family == nullptr) {
        // An instrument without a set-up (an I/O module) has nothing to keep in a file.
        prompter.ShowError(owner, LoadString(str::kUnsupportedInstrument));
        return RestoreOutcome::NotAFamily;
    }
    if (family->makeModel == nullptr) {
        prompter.Ask({owner, LoadString(str::kPelNotImplemented), PromptIcon::None,
                      PromptButtons::Ok, PromptCaption::PlatformDefault});
        return RestoreOutcome::NotAFamily;
    }
    RestoreRun run(comm, *family, address, owner);
    if (const std::optional<RestoreOutcome> end = run.CheckFileAgainstInstrument(file, typeIndex))
        return *end;
    if (const std::optional<RestoreOutcome> end = run.EnterRestoreState())
        return *end;
    if (!run.WriteGroups() || !run.CheckAndSave())
        return run.Abort();
    const RestoreReport counts = run.Report();
    if (report != nullptr)
        *report = counts;
    return RestoreOutcome::Done;
}

} // namespace pondix
