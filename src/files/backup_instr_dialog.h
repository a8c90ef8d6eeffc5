#pragma once
// CBackupInstr (dialog 137): saves the set-up of the instrument of a family window to a set-up
// file, with a few lines of optional information typed by the user. The backup itself is
// RunBackup; the dialog chooses the file and keeps the text.
#include "files/setup_file.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CSerialComm;

class CBackupInstr : public QDialog {
    Q_OBJECT
public:
    CBackupInstr(CSerialComm& comm, QWidget* parent);
    ~CBackupInstr() override;

    // Called by the instrument window before the dialog runs.
    void SetInstrument(int address, int typeIndex);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnSelectFile();
    void OnStartBackup();

private:
    CSerialComm& comm_;
    CSetUpFile file_;
    int address_ = 0;
    int typeIndex_ = 0;

    QLineEdit* pathEdit_ = nullptr;       // 1018
    QPushButton* selectButton_ = nullptr; // 1017
    QPlainTextEdit* userEdit_ = nullptr;  // 1058
    QPushButton* startButton_ = nullptr;  // 1059
    QPushButton* cancelButton_ = nullptr; // 2
};

} // namespace pondix
