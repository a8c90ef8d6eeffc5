#pragma once
// The software upgrade dialog (dialog 143): the chosen software file and its information, the
// instrument's program information, the address, the default set-up and the upgrade. The upgrade
// runs step by step from a timer under the progress dialog; the dialog stays disabled meanwhile.
#include "upgrade/software_upgrade.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CProgressDlg;
class CSerialComm;
class SettingsStore;

class CSoftwareUpgradeDialog : public QDialog {
    Q_OBJECT
public:
    CSoftwareUpgradeDialog(CSerialComm& comm, SettingsStore& settings, QWidget* parent = nullptr);
    ~CSoftwareUpgradeDialog() override;

    CSoftwareUpgrade& Upgrade() { return upgrade_; }
    // True while an upgrade runs.
    bool Upgrading() const { return procedure_ != nullptr; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The address from its control; a refusal has been shown.
    bool TakeData();
    void ShowData();
    void ShowInstrumentInfo();

    void OnSelectFile();
    void OnGetInstrumentInfo();
    void OnMakeDefaultSetUp();
    void OnStartUpgrade();
    void OnStepTimer();
    void ShowProgress();

    CSerialComm& comm_;
    CSoftwareUpgrade upgrade_;
    QLineEdit* path_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* fileInfo_ = nullptr;
    QPlainTextEdit* instrumentInfo_ = nullptr;
    QPushButton* selectFile_ = nullptr;
    QPushButton* startUpgrade_ = nullptr;

    std::unique_ptr<ProgramInstrument> procedure_;
    std::unique_ptr<CProgressDlg> progress_;
    QTimer stepTimer_;
    std::string shownStatus_;
    int shownPosition_ = -1;
};

} // namespace pondix
