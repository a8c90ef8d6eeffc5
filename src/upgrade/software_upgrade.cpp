#include "upgrade/software_upgrade.h"

#include "comm/serial_comm.h"
#include "files/file_primitives.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/upgrade_registers.h"
#include "platform/prompter.h"
#include "resources/string_table.h"
#include "upgrade/boot_loader_commands.h"

#include <algorithm>
#include <iterator>

namespace pondix {
namespace {

constexpr int kFailedId = 10810;
constexpr int kNotValidFileId = 10800;
constexpr int kNotCompatibleId = 10813;
constexpr int kNoFileId = 10621;
constexpr int kUpgradeQuestionId = 10803;
constexpr int kUpgradeSucceededId = 10809;
constexpr int kMayBeCorruptId = 10811;
constexpr int kDefaultSetUpQuestionId = 10815;
constexpr int kDefaultSetUpSucceededId = 10816;
constexpr int kDefaultSetUpFailedId = 10817;
constexpr int kNotSupportedId = 10673;
constexpr int kExtensionId = 10606;
constexpr int kFilterId = 10616;
constexpr int kDefaultSetUpRetries = 3;

// The types whose firmware takes the default set-up key at its own register; the others take it
// at the boot loader's initiation register.
constexpr int kTypesWithDefaultSetUpRegister[] = {kTypeOrv3, kTypeFirstIoModule /* HOLM 3 */,
                                                  kTypeLastIoModule /* UXA 3 */, kTypeOrv5P};

const std::vector<BootLoaderKey> kUpgradeKeys{BootLoaderKey::Initiation, BootLoaderKey::Erase,
                                              BootLoaderKey::Restart};

// Closes the file when it goes.
struct OpenFile {
    FileHandle handle = kNoFileHandle;
    ~OpenFile() { CloseFile(handle); }
};

} // namespace

CSoftwareUpgrade::CSoftwareUpgrade(CSerialComm& comm, SettingsStore& settings)
    : comm_(comm), settings_(settings), failurePrefix_(LoadString(kFailedId)) {}

CSoftwareUpgrade::~CSoftwareUpgrade() = default;

BootLoaderKeys CSoftwareUpgrade::Keys() {
    return fixedKeys_ ? *fixedKeys_ : ReadBootLoaderKeys(settings_);
}

FileSelection CSoftwareUpgrade::SelectFile(OwnerHandle owner) {
    FileChoice choice;
    choice.filter = LoadString(kFilterId);
    choice.defaultExtension = LoadString(kExtensionId);
    std::string chosen;
    if (!comm_.GetPrompter().ChooseFile(owner, choice, chosen))
        return FileSelection::Cancelled;
    return LoadFile(chosen, owner) ? FileSelection::Accepted : FileSelection::Refused;
}

bool CSoftwareUpgrade::LoadFile(const std::string& filePath, OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    path = filePath;
    if (LoadSoftwareFile(path, file, fileInfoText, comm_.GetPrompter(), owner))
        return true;
    path.clear();
    return false;
}

void CSoftwareUpgrade::GetInstrumentInfo(OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    ReadInstrumentInfo(comm_, address, "", owner, instrument, instrumentInfoText);
}

void CSoftwareUpgrade::OnAddressChanged() {
    instrument.Clear();
    instrumentInfoText.clear();
}

DefaultSetUpResult CSoftwareUpgrade::MakeDefaultSetUp(OwnerHandle owner) {
    Prompter& prompter = comm_.GetPrompter();
    const BootLoaderKeys keys = Keys();
    if (const std::string missing = MissingKeysMessage(keys, {BootLoaderKey::DefaultSetUp});
        !missing.empty()) {
        prompter.ShowError(owner, LoadString(kDefaultSetUpFailedId) + "\n" + missing);
        return DefaultSetUpResult::Failed;
    }
    const std::string question =
        LoadString(kDefaultSetUpQuestionId) + " " + std::to_string(address) + " ?";
    if (prompter.Ask({owner, question, PromptIcon::Warning, PromptButtons::YesNo}) !=
        PromptAnswer::Yes)
        return DefaultSetUpResult::Stopped;

    bool done = false;
    {
        const auto wait = prompter.WaitCursor();
        const TypeIndexResult type = ReadTypeIndex(comm_, address, kTypeRegister, owner);
        if (type.ok && type.typeIndex == kTypeUnknown) {
            // No key goes to an instrument the program does not know.
            prompter.ShowError(owner, LoadString(kNotSupportedId), PromptCaption::AppTitle);
        } else if (type.ok) {
            const bool ownRegister =
                std::find(std::begin(kTypesWithDefaultSetUpRegister),
                          std::end(kTypesWithDefaultSetUpRegister),
                          type.typeIndex) != std::end(kTypesWithDefaultSetUpRegister);
            done = WriteBootRegisters(comm_, address,
                                      ownRegister ? kDefaultSetUpRegister : kBootInitiationRegister,
                                      keys.defaultSetUp, kDefaultSetUpRetries, true, owner);
        }
    }
    prompter.Ask({owner, LoadString(done ? kDefaultSetUpSucceededId : kDefaultSetUpFailedId),
                  PromptIcon::Information, PromptButtons::Ok});
    return done ? DefaultSetUpResult::Succeeded : DefaultSetUpResult::Failed;
}

std::unique_ptr<ProgramInstrument>
CSoftwareUpgrade::StartUpgrade(OwnerHandle owner, const std::function<void()>& showData) {
    Prompter& prompter = comm_.GetPrompter();
    const std::string prefix = failurePrefix_ + "\n";
    if (path.empty()) {
        prompter.ShowError(owner, prefix + LoadString(kNoFileId));
        return nullptr;
    }
    BootLoaderKeys keys = Keys();
    if (const std::string missing = MissingKeysMessage(keys, kUpgradeKeys); !missing.empty()) {
        prompter.ShowError(owner, prefix + missing);
        return nullptr;
    }
    const std::string question =
        LoadString(kUpgradeQuestionId) + " " + std::to_string(address) + " ?";
    if (prompter.Ask({owner, question, PromptIcon::Warning, PromptButtons::YesNo}) !=
        PromptAnswer::Yes)
        return nullptr;

    OpenFile open;
    if (!OpenExistingFile(path, true, open.handle, prompter, owner)) {
        prompter.ShowError(owner, failurePrefix_);
        return nullptr;
    }
    upgradeWait_ = prompter.WaitCursor();
    const auto stop = [&] {
        upgradeWait_.reset();
        return nullptr;
    };
    if (!ReadSoftwareFile(open.handle, true, file, fileInfoText, prompter, owner)) {
        prompter.ShowError(owner, prefix + LoadString(kNotValidFileId));
        return stop();
    }
    const auto show = [&] {
        if (showData)
            showData();
    };
    show();
    if (!ReadInstrumentInfo(comm_, address, prefix, owner, instrument, instrumentInfoText))
        return stop();
    show();
    if (!IsCompatible(file, instrument)) {
        prompter.ShowError(owner, prefix + LoadString(kNotCompatibleId));
        return stop();
    }
    procedureKeys_ = std::move(keys);
    return std::make_unique<ProgramInstrument>(comm_, address, file, procedureKeys_);
}

void CSoftwareUpgrade::FinishUpgrade(const ProgramInstrument& procedure, OwnerHandle owner,
                                     const std::function<void()>& showData) {
    // Whatever happened, the information read before no longer describes the instrument.
    OnAddressChanged();
    if (showData)
        showData();
    Prompter& prompter = comm_.GetPrompter();
    if (procedure.Succeeded())
        prompter.Ask(
            {owner, LoadString(kUpgradeSucceededId), PromptIcon::Information, PromptButtons::Ok});
    else
        prompter.ShowError(owner, failurePrefix_ + "\n" + LoadString(kMayBeCorruptId));
    upgradeWait_.reset();
}

} // namespace pondix
