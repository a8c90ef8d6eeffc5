#pragma once
// CMivInstrument (dialog 156): the live window of a MIV 3 weighing terminal: its name, displayed,
// gross and net weight with the gross/net and motion/zero indicators, state, status and message;
// the operator keys TARE, GRNET and ZERO; and the doors to its levels and information dialogs,
// which poll over the window while the window polls on.
#include "widgets/bitmap_button.h"
#include "windows/live_instrument_window.h"
#include "windows/miv_live_tick.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pondix {

class CMivInstrument : public CLiveInstrumentWindow {
    Q_OBJECT
public:
    explicit CMivInstrument(CSerialComm& comm, QWidget* parent = nullptr);

    int WindowTypeIndex() const override { return kTypeMiv3; }
    // GRNET switches to net while the instrument shows gross, to gross otherwise.
    bool GrossMode() const { return memory_.grossMode; }

    // "&Levels" and "&Instrument Info": modal over the window, whose poll goes on.
    void OpenLevels();
    void OpenInfo();

    // "Edit &Batching Set-up": the set-up sheet with the Batching page alone, in a state that
    // allows it.
    void OpenBatchingSetUp();

protected:
    int ShowBlock(const LiveBlock& block) override;
    ReadAfterBlock ReadsAfterBlock() override;
    void UpdateCaption() override;
    // "&Edit Set-up" and "&Show Set-up", in the states the MIV allows them.
    void OpenSetUp(bool edit) override;

private:
    MivWindowMemory memory_;
    // The name and options read behind this tick's block, until the tick takes them.
    std::optional<MivSlowRead> slowAhead_;

    QLineEdit* name_ = nullptr;            // 1355
    QLineEdit* displayedWeight_ = nullptr; // 1174
    QLabel* grossNet_ = nullptr;           // 1184
    QLabel* motionZero_ = nullptr;         // 1183
    QLineEdit* grossWeight_ = nullptr;     // 1182
    QLineEdit* netWeight_ = nullptr;       // 1181
    QLineEdit* state_ = nullptr;           // 1172
    QLineEdit* status_ = nullptr;          // 1017
    QLineEdit* message_ = nullptr;         // 1018
    CBitmapButton* tare_ = nullptr;        // 1178
    CBitmapButton* grossNetKey_ = nullptr; // 1179
    CBitmapButton* zero_ = nullptr;        // 1180
    QPushButton* batching_ = nullptr;      // 1188
    QPushButton* close_ = nullptr;         // 2
};

} // namespace pondix
