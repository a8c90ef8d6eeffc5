#pragma once
// The software upgrade as the upgrade dialog runs it: the chosen software file and its
// information, the instrument's program information, the upgrade of the instrument at an address
// and the order of a default set-up. The dialog binds its controls to this record and calls its
// commands; pondix-cli runs the same commands.
#include "platform/owner.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/instrument_program_info.h"
#include "upgrade/program_instrument.h"
#include "upgrade/software_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pondix {

class CSerialComm;
class SettingsStore;
class WaitCursorScope;

enum class FileSelection { Cancelled, Accepted, Refused };
enum class DefaultSetUpResult { Stopped, Succeeded, Failed };

class CSoftwareUpgrade {
public:
    static constexpr int kInitialAddress = 247;

    // The keys are read from the settings whenever a command needs them.
    CSoftwareUpgrade(CSerialComm& comm, SettingsStore& settings);
    ~CSoftwareUpgrade();
    CSoftwareUpgrade(const CSoftwareUpgrade&) = delete;
    CSoftwareUpgrade& operator=(const CSoftwareUpgrade&) = delete;

    // Keys for this run instead of the settings' (pondix-cli --demo-keys).
    void UseKeys(const BootLoaderKeys& keys) { fixedKeys_ = keys; }

    // "&Select file": the platform's open dialog, then the file is read. Cancelled changes
    // nothing; a refused file leaves no file and an empty path.
    FileSelection SelectFile(OwnerHandle owner);
    // Reads the file at the path as the selection does; false when it is refused (shown).
    bool LoadFile(const std::string& filePath, OwnerHandle owner);
    // "&Get instr. info" for the address.
    void GetInstrumentInfo(OwnerHandle owner);
    // The address has changed: the instrument's program information no longer applies.
    void OnAddressChanged();
    // "Make default set-up" for the address, with its question.
    DefaultSetUpResult MakeDefaultSetUp(OwnerHandle owner);
    // "Start upgrade" up to the programming: the checks, the question, the file read again, the
    // instrument's information and the compatibility; showData shows the information as it is
    // read, before the next step. Returns the procedure to run, or nullptr when the upgrade
    // stopped (every reason has been shown). The wait cursor stays on until FinishUpgrade.
    std::unique_ptr<CProgramInstrument> StartUpgrade(OwnerHandle owner,
                                                     const std::function<void()>& showData = {});
    // After the procedure: the instrument's information is cleared and shown so (showData), then
    // the outcome is told.
    void FinishUpgrade(const CProgramInstrument& procedure, OwnerHandle owner,
                       const std::function<void()>& showData = {});

    // "Software upgrade operation failed !".
    const std::string& FailurePrefix() const { return failurePrefix_; }

    // The dialog's data.
    std::string path;
    int address = kInitialAddress;
    std::string fileInfoText;
    std::string instrumentInfoText;
    SoftwareFile file;
    InstrumentProgramInfo instrument;
    // The set-up is backed up before the upgrade or the default set-up goes to the instrument,
    // right after the question: into backupFile when it is given, else into a time-stamped file
    // in backupFolder; neither: no backup. A failed backup stops the work with nothing sent to
    // the boot loader. lastBackup is the file of the last backup made.
    std::string backupFile;
    std::string backupFolder;
    std::string lastBackup;

private:
    // False when the backup was wanted and failed (shown).
    bool BackUpFirst(int failureId, OwnerHandle owner);

    BootLoaderKeys Keys();

    CSerialComm& comm_;
    SettingsStore& settings_;
    std::optional<BootLoaderKeys> fixedKeys_;
    std::string failurePrefix_;
    // The keys of the running procedure, which refers to them.
    BootLoaderKeys procedureKeys_;
    std::unique_ptr<WaitCursorScope> upgradeWait_;
};

} // namespace pondix
