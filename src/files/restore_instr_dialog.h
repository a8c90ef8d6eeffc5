#pragma once
// CRestoreInstr (dialog 138): loads a set-up file back into the instrument of a family window. The
// user chooses the file and sees its optional information; the restore itself is RunRestore.
#include "files/setup_file.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CSerialComm;

class CRestoreInstr : public QDialog {
    Q_OBJECT
public:
    CRestoreInstr(CSerialComm& comm, QWidget* parent);
    ~CRestoreInstr() override;

    // Called by the instrument window before the dialog runs.
    void SetInstrument(int address, int typeIndex);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnSelectFile();
    void OnStartRestore();

private:
    CSerialComm& comm_;
    CSetUpFile file_;
    int address_ = 0;
    int typeIndex_ = 0;

    QLineEdit* pathEdit_ = nullptr;       // 1019
    QPushButton* selectButton_ = nullptr; // 1017
    QPlainTextEdit* userEdit_ = nullptr;  // 1058
    QPushButton* startButton_ = nullptr;  // 1061
    QPushButton* cancelButton_ = nullptr; // 2
};

} // namespace pondix
