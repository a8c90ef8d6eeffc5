#pragma once
// CRestoreInstr (dialog 138): loads a set-up file back into the instrument of a family window. The
// user chooses the file and sees its optional information; the restore itself is RunRestore.
#include "files/setup_file_instr_dialog.h"

namespace pondix {

class CRestoreInstr : public CSetUpFileInstrDialog {
    Q_OBJECT
public:
    CRestoreInstr(CSerialComm& comm, QWidget* parent);

private:
    void OnSelectFile() override;
    void OnStart() override;
};

} // namespace pondix
