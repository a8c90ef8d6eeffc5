#pragma once
// The software upgrade dialog (dialog 143): the chosen software file and its information, the
// instrument's program information, the address, the default set-up and the upgrade. The upgrade
// runs in the procedure dialog, modal over this one.
#include "instrument/instrument_ops.h"
#include "upgrade/software_upgrade.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CSerialComm;
class SettingsStore;

class CSoftwareUpgradeDialog : public QDialog {
    Q_OBJECT
public:
    CSoftwareUpgradeDialog(CSerialComm& comm, SettingsStore& settings, QWidget* parent = nullptr);
    ~CSoftwareUpgradeDialog() override;

    CSoftwareUpgrade& Upgrade() { return upgrade_; }
    // The backup before the work: on, into the folder (the user may change both).
    void SetBackupFolder(const std::string& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The address from its control; a refusal has been shown.
    bool TakeData();
    void ShowData();
    void ShowInstrumentInfo();

    void OnSelectFile();
    void OnGetInstrumentInfo();
    void OnMakeDefaultSetUp();
    void OnStartUpgrade();
    // After a successful upgrade with a backup: "Compare set-up with the backup" and "Restore
    // the backup".
    // The upgraded instrument's type, read again before its backup is compared or restored; not ok
    // without a backup or when the dialog's data or the read is refused.
    TypeIndexResult UpgradedInstrumentType();
    void OnCompareBackup();
    void OnRestoreBackup();
    void ShowBackupCommands();

    CSerialComm& comm_;
    CSoftwareUpgrade upgrade_;
    QLineEdit* path_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* fileInfo_ = nullptr;
    QPlainTextEdit* instrumentInfo_ = nullptr;
    QPushButton* selectFile_ = nullptr;
    QPushButton* startUpgrade_ = nullptr;
    QCheckBox* backupFirst_ = nullptr;
    QLineEdit* backupFolder_ = nullptr;
    QPushButton* compareBackup_ = nullptr;
    QPushButton* restoreBackup_ = nullptr;
    std::string upgradedBackup_; // the backup of the last successful upgrade
};

} // namespace pondix
