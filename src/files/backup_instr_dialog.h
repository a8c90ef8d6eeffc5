#pragma once
// CBackupInstr (dialog 137): saves the set-up of the instrument of a family window to a set-up
// file, with a few lines of optional information typed by the user. The backup itself is
// RunBackup; the dialog chooses the file and keeps the text.
#include "files/setup_file_instr_dialog.h"

namespace pondix {

class CBackupInstr : public CSetUpFileInstrDialog {
    Q_OBJECT
public:
    CBackupInstr(CSerialComm& comm, QWidget* parent);

private:
    void OnSelectFile() override;
    void OnStart() override;
};

} // namespace pondix
