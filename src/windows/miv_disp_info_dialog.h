#pragma once
// CMivDispInfo (dialog 181): the MIV's name, serial number, program, gross weight and input
// signal, live; ">>" renames the instrument.
#include "windows/live_poll_dialog.h"
#include "windows/miv_live_tick.h"

class QPushButton;

namespace pondix {

class CMivDispInfo : public CLivePollDialog {
    Q_OBJECT
public:
    explicit CMivDispInfo(CSerialComm& comm, QWidget* parent = nullptr);

    // ">>": the name entry writes the new name straight into the instrument.
    void OnRename();

protected:
    void Tick() override;
    // Puts the tick into the controls; the time until the next tick.
    int ShowTick(const MivInfoTick& tick);

private:
    MivInfoMemory memory_;
    QLineEdit* name_ = nullptr;         // 1174
    QPushButton* rename_ = nullptr;     // 1327
    QLineEdit* serialNumber_ = nullptr; // 1173
    QLineEdit* program_ = nullptr;      // 1323
    QLineEdit* grossWeight_ = nullptr;  // 1182
    QLineEdit* inputSignal_ = nullptr;  // 1004
};

} // namespace pondix
