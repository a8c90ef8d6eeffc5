#pragma once
// COrvInstrument (dialog 139): the live window of an ORV 3 or ORV 5P. It shows the serial number,
// program, weight, input signal, analogue output, relays, levels, state and status every 200 ms,
// starts the instrument, changes the two levels, and leads to set-up, backup and restore.
#include "windows/transmitter_instrument_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pondix {

class COrvInstrument : public CTransmitterInstrument {
    Q_OBJECT
public:
    explicit COrvInstrument(CSerialComm& comm, QWidget* parent = nullptr);

    // 1 (ORV 3) or 11 (ORV 5P), set by the opener with the address.
    void SetTypeIndex(int typeIndex);
    int WindowTypeIndex() const override { return typeIndex_; }

protected:
    int ShowBlock(const LiveBlock& block) override;
    ReadAfterBlock ReadsAfterBlock() override;
    void UpdateCaption() override;
    // The set-up sheet, after the question (to edit) and the state check.
    void OpenSetUp(bool edit) override;

private:
    int typeIndex_ = kTypeOrv3;
    int programCountdown_ = 0;

    QLineEdit* serialNumber_ = nullptr; // 1000
    QLineEdit* program_ = nullptr;      // 1002
    QLineEdit* weight_ = nullptr;       // 1010
};

} // namespace pondix
