#pragma once
// CZunInstrument (dialog 188): the live window of a ZUN 3. Like the ORV window, with the gross,
// net and displayed weight and the operator keys TARE, GRNET and ZERO.
#include "widgets/bitmap_button.h"
#include "windows/transmitter_instrument_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pondix {

class CZunInstrument : public CTransmitterInstrument {
    Q_OBJECT
public:
    explicit CZunInstrument(CSerialComm& comm, QWidget* parent = nullptr);

    int WindowTypeIndex() const override { return kTypeZun3; }
    // GRNET switches to net while the gross weight is displayed, to gross otherwise.
    bool GrossShown() const { return grossShown_; }

protected:
    int ShowBlock(const LiveBlock& block) override;
    ReadAfterBlock ReadsAfterBlock() override;
    void OpenSetUp(bool edit) override;
    void UpdateCaption() override;

private:
    int programCountdown_ = 0;
    bool grossShown_ = true;

    QLineEdit* program_ = nullptr;         // 1002
    QLineEdit* serialNumber_ = nullptr;    // 1000
    QLineEdit* displayedWeight_ = nullptr; // 1386
    QLabel* grossNet_ = nullptr;           // 1184
    QLineEdit* grossWeight_ = nullptr;     // 1381
    QLineEdit* netWeight_ = nullptr;       // 1385
    CBitmapButton* tare_ = nullptr;        // 1178
    CBitmapButton* grossNetKey_ = nullptr; // 1179
    CBitmapButton* zero_ = nullptr;        // 1180
};

} // namespace pondix
