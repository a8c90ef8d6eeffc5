#pragma once
// CMivLevels (dialog 182): the MIV's eight level values with their states and its two setpoints,
// live; the ">>" beside a level enters a new value for it.
#include "windows/live_poll_dialog.h"
#include "windows/miv_live_tick.h"

#include <array>

class QPushButton;

namespace pondix {

class CMivLevels : public CLivePollDialog {
    Q_OBJECT
public:
    explicit CMivLevels(CSerialComm& comm, QWidget* parent = nullptr);

    // ">>" of level n (1-8): the number entry writes the value straight into the instrument.
    void OnEnterLevel(int level);

protected:
    void Tick() override;
    // Puts the tick into the controls; the time until the next tick.
    int ShowTick(const MivLevelsTick& tick);

private:
    struct LevelRow {
        QLineEdit* value = nullptr;
        QPushButton* enter = nullptr;
        QLineEdit* state = nullptr;
    };
    std::array<LevelRow, kMivLevelCount> levels_;
    QLineEdit* setpoint1_ = nullptr; // 1349
    QLineEdit* setpoint2_ = nullptr; // 1351
};

} // namespace pondix
