/*
 * Carries out the upgrade dialog's commands for the instrument at address: reading software files,
 * reading the instrument's program information, the default set-up and an upgrade in two halves.
 * Keys come from the set given to UseKeys when there is one, else from the settings each time a
 * command needs them. StartUpgrade runs its checks in a fixed order and hands back a
 * CProgramInstrument that refers to procedureKeys_; the wait cursor it turns on is kept in
 * upgradeWait_ until a failed check or FinishUpgrade resets it, so the two calls go as a pair.
 * Both key-sending commands call BackUpFirst right after their question.
 */
#include "upgrade/software_upgrade.h"

#include "comm/serial_comm.h"
#include "files/file_primitives.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "platform/prompter.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "upgrade/boot_loader_commands.h"
#include "upgrade/setup_backup.h"

#include <algorithm>
#include <iterator>

namespace pondix {
namespace {

// Passed to WriteBootRegisters as the retry count when the default set-up key is written.
constexpr int kDefaultSetUpRetries = 3;

// The types whose firmware takes the default set-up key at its own register; the others take it
// at the boot loader's initiation register.
constexpr int kTypesWithDefaultSetUpRegister[] = {kTypeOrv3, kTypeFirstIoModule /* HOLM 3 */,
                                                  kTypeLastIoModule /* UXA 3 */, kTypeOrv5P};

// The keys an upgrade checks for before it starts; the default set-up key is not among them, so an
// upgrade can go ahead without it.
const std::vector<BootLoaderKey> kUpgradeKeys{BootLoaderKey::Initiation, BootLoaderKey::Erase,
                                              BootLoaderKey::Restart};

// Closes the file when it goes.
struct OpenFile {
    FileHandle handle = kNoFileHandle;
    // Runs on every return out of StartUpgrade after the declaration, the stop() returns included,
    // so no path leaves the file open.
    ~OpenFile() { CloseFile(handle); }
};

} // namespace

CSoftwareUpgrade::CSoftwareUpgrade(CSerialComm& comm, SettingsStore& settings)
    : comm_(comm), settings_(settings), failurePrefix_(LoadString(str::kUpgradeFailed)) {}

CSoftwareUpgrade::~CSoftwareUpgrade() = default;

BootLoaderKeys CSoftwareUpgrade::Keys() {
    // The settings are read again on each call, so a changed key applies from the next command on.
    return fixedKeys_ ? *fixedKeys_ : ReadBootLoaderKeys(settings_);
}

FileSelection CSoftwareUpgrade::SelectFile(OwnerHandle owner) {
    FileChoice choice;
    choice.filter = LoadString(str::kSoftwareFilter);
    choice.defaultExtension = LoadString(str::kSoftwareExtension);
    std::string chosen;
    if (!comm_.GetPrompter().ChooseFile(owner, choice, chosen))
        return FileSelection::Cancelled;
    return LoadFile(chosen, owner) ? FileSelection::Accepted : FileSelection::Refused;
}

bool CSoftwareUpgrade::LoadFile(const std::string& filePath, OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    // The path is set before the read and cleared on refusal, so an empty path means no file;
    // StartUpgrade refuses to start on an empty path.
    path = filePath;
    if (LoadSoftwareFile(path, file, fileInfoText, comm_.GetPrompter(), owner))
        return true;
    path.clear();
    return false;
}

void CSoftwareUpgrade::GetInstrumentInfo(OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    // An empty prefix here, where StartUpgrade passes the failure prefix; the result is not used,
    // the record and text being filled by the call.
    ReadInstrumentInfo(comm_, address, "", owner, instrument, instrumentInfoText);
}

void CSoftwareUpgrade::OnAddressChanged() {
    instrument.Clear();
    instrumentInfoText.clear();
}

bool CSoftwareUpgrade::BackUpFirst(int failureId, OwnerHandle owner) {
    // Cleared first, so a run without a backup, or with a failed one, names no older file.
    lastBackup.clear();
    // Neither a file nor a folder means no backup is wanted, which counts as success.
    if (backupFile.empty() && backupFolder.empty())
        return true;
    return BackUpSetUpFirst(comm_, address, backupFile, backupFolder, failureId, owner, lastBackup);
}

DefaultSetUpResult CSoftwareUpgrade::MakeDefaultSetUp(OwnerHandle owner) {
    Prompter& prompter = comm_.GetPrompter();
    const BootLoaderKeys keys = Keys();
    if (const std::string missing = MissingKeysMessage(keys, {BootLoaderKey::DefaultSetUp});
        !missing.empty()) {
        prompter.ShowError(owner, LoadString(str::kDefaultSetUpFailed) + "\n" + missing);
        return DefaultSetUpResult::Failed;
    }
    const std::string question =
        LoadString(str::kDefaultSetUpQuestion) + " " + std::to_string(address) + " ?";
    if (prompter.Ask({owner, question, PromptIcon::Warning, PromptButtons::YesNo}) !=
        PromptAnswer::Yes)
        return DefaultSetUpResult::Stopped;
    // The backup comes after the question and before any key goes out, so a failed backup sends
    // nothing.
    if (!BackUpFirst(str::kDefaultSetUpBackupFailed, owner))
        return DefaultSetUpResult::Failed;

    // Stays false when the type cannot be read or is unknown, so the message at the end reports a
    // failure.
    bool done = false;
    {
        // The cursor's scope ends before the outcome message below is shown.
        const auto wait = prompter.WaitCursor();
        const TypeIndexResult type = ReadTypeIndex(comm_, address, reg::kType, owner);
        if (type.ok && type.typeIndex == kTypeUnknown) {
            // No key goes to an instrument the program does not know.
            prompter.ShowError(owner, LoadString(str::kUnsupportedInstrument),
                               PromptCaption::AppTitle);
        } else if (type.ok) {
            // For example kTypeOrv3 is in the table, so its key goes to reg::kDefaultSetUpKey; a
            // known type outside the table gets reg::kBootInitiation.
            const bool ownRegister =
                std::find(std::begin(kTypesWithDefaultSetUpRegister),
                          std::end(kTypesWithDefaultSetUpRegister),
                          type.typeIndex) != std::end(kTypesWithDefaultSetUpRegister);
            done = WriteBootRegisters(comm_, address,
                                      ownRegister ? reg::kDefaultSetUpKey : reg::kBootInitiation,
                                      keys.defaultSetUp, kDefaultSetUpRetries, true, owner);
        }
    }
    prompter.Ask({owner, LoadString(done ? str::kDefaultSetUpSucceeded : str::kDefaultSetUpFailed),
                  PromptIcon::Information, PromptButtons::Ok});
    return done ? DefaultSetUpResult::Succeeded : DefaultSetUpResult::Failed;
}

std::unique_ptr<CProgramInstrument>
CSoftwareUpgrade::StartUpgrade(OwnerHandle owner, const std::function<void()>& showData) {
    Prompter& prompter = comm_.GetPrompter();
    const std::string prefix = failurePrefix_ + "\n";
    if (path.empty()) {
        prompter.ShowError(owner, prefix + LoadString(str::kNoFileSelected));
        return nullptr;
    }
    // Copied now and moved into procedureKeys_ only after every check passes, so a refused start
    // leaves the running procedure's keys untouched.
    BootLoaderKeys keys = Keys();
    if (const std::string missing = MissingKeysMessage(keys, kUpgradeKeys); !missing.empty()) {
        prompter.ShowError(owner, prefix + missing);
        return nullptr;
    }
    const std::string question =
        LoadString(str::kUpgradeQuestion) + " " + std::to_string(address) + " ?";
    if (prompter.Ask({owner, question, PromptIcon::Warning, PromptButtons::YesNo}) !=
        PromptAnswer::Yes)
        return nullptr;
    if (!BackUpFirst(str::kUpgradeBackupFailed, owner))
        return nullptr;

    OpenFile open;
    if (!OpenExistingFile(path, true, open.handle, prompter, owner)) {
        // The bare prefix, with no reason text after it.
        prompter.ShowError(owner, failurePrefix_);
        return nullptr;
    }
    // Held in a member so the cursor outlives this call; each stop() below resets it.
    upgradeWait_ = prompter.WaitCursor();
    const auto stop = [&] {
        upgradeWait_.reset();
        return nullptr;
    };
    // The file is read again at start, with keepOnFailure set so a refusal leaves the record and
    // text from the selection as they were.
    if (!ReadSoftwareFile(open.handle, true, file, fileInfoText, prompter, owner)) {
        prompter.ShowError(owner, prefix + LoadString(str::kNotSoftwareFile));
        return stop();
    }
    const auto show = [&] {
        if (showData)
            showData();
    };
    // Shown after each step, so the file's information is on screen before the instrument is
    // asked.
    show();
    // Unlike GetInstrumentInfo, the failure prefix goes with the read; on false nothing more is
    // shown here.
    if (!ReadInstrumentInfo(comm_, address, prefix, owner, instrument, instrumentInfoText))
        return stop();
    show();
    if (!IsCompatible(file, instrument)) {
        prompter.ShowError(owner, prefix + LoadString(str::kSoftwareNotCompatible));
        return stop();
    }
    if (const std::string refusal = ProgramImageRefusal(file, instrument); !refusal.empty()) {
        prompter.ShowError(owner, prefix + refusal);
        return stop();
    }
    // The procedure refers to these keys, so they live in a member that outlasts this call.
    procedureKeys_ = std::move(keys);
    return std::make_unique<CProgramInstrument>(comm_, address, file, procedureKeys_);
}

void CSoftwareUpgrade::FinishUpgrade(const CProgramInstrument& procedure, OwnerHandle owner,
                                     const std::function<void()>& showData) {
    // Whatever happened, the information read before no longer describes the instrument.
    OnAddressChanged();
    if (showData)
        showData();
    Prompter& prompter = comm_.GetPrompter();
    if (procedure.Succeeded())
        prompter.Ask({owner, LoadString(str::kUpgradeSucceeded), PromptIcon::Information,
                      PromptButtons::Ok});
    else
        prompter.ShowError(owner, failurePrefix_ + "\n" + LoadString(str::kMayBeCorrupt));
    // The cursor set at the start of StartUpgrade ends only after the outcome has been told.
    upgradeWait_.reset();
}

} // namespace pondix
