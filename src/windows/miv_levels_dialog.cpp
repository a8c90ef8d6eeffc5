/*
 * Builds the levels dialog: eight rows of value, ">>" and state, followed by the two setpoint
 * fields. Tick reads the three register groups and turns them into a MivLevelsTick in its read
 * function. ShowTick then writes the finished tick into the controls and returns the delay before
 * the next poll. A ">>" opens a number entry for its level with the poll suspended, and only while
 * the last read succeeded.
 */
#include "windows/miv_levels_dialog.h"

#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "setup/float_value_to_instr_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {
namespace {

// The controls of a level's row: value, ">>" and state.
struct LevelControls {
    int value;
    int enter;
    int state;
};
// One entry per level, in level order, holding the control ids of its value field, ">>" button and
// state field; the constructor indexes it by level minus one.
constexpr std::array<LevelControls, kMivLevelCount> kLevelControls = {{
    {1325, 1326, 1356},
    {1328, 1327, 1357},
    {1331, 1330, 1358},
    {1334, 1333, 1359},
    {1337, 1336, 1360},
    {1340, 1339, 1361},
    {1343, 1342, 1362},
    {1346, 1345, 1363},
}};
constexpr int kSetpoint1Control = 1349;
constexpr int kSetpoint2Control = 1351;
// "Level 1" to "Level 8".
constexpr int kLevelCaptionText = 10120;

} // namespace

CMivLevels::CMivLevels(CSerialComm& comm, QWidget* parent)
    : CLivePollDialog(comm, tr("MIV 3 Levels, address"), kMivLevelsPollMs, parent) {
    auto* grid = new QGridLayout;
    auto* heading = new QLabel(tr("Status"), this);
    heading->setAlignment(Qt::AlignCenter);
    grid->addWidget(heading, 0, 3);
    // Grid row n+1 holds level n+1, because row 0 carries the "Status" heading over column 3; the
    // setpoints take the two rows after the last level.
    for (int n = 0; n < kMivLevelCount; ++n) {
        const LevelControls& ids = kLevelControls[static_cast<std::size_t>(n)];
        LevelRow& row = levels_[static_cast<std::size_t>(n)];
        row.value = AddField(grid, n + 1, 0, tr("Level %1:").arg(n + 1), ids.value);
        row.enter = SetControlId(new QPushButton(tr(">>"), this), ids.enter);
        row.enter->setAutoDefault(false);
        // The button stays disabled until a tick whose reads all succeeded sets entryEnabled.
        row.enter->setEnabled(false);
        grid->addWidget(row.enter, n + 1, 2);
        row.state = SetControlId(new QLineEdit(this), ids.state);
        row.state->setReadOnly(true);
        row.state->setFocusPolicy(Qt::ClickFocus);
        row.state->setAlignment(Qt::AlignCenter);
        row.state->setFixedWidth(row.state->fontMetrics().averageCharWidth() * 8);
        grid->addWidget(row.state, n + 1, 3);
        // The 1-based level is captured by value, so each button's lambda keeps its own number.
        const int level = n + 1;
        connect(row.enter, &QPushButton::clicked, this, [this, level] { OnEnterLevel(level); });
    }
    setpoint1_ = AddField(grid, kMivLevelCount + 1, 0, tr("Setpoint 1:"), kSetpoint1Control);
    setpoint2_ = AddField(grid, kMivLevelCount + 2, 0, tr("Setpoint 2:"), kSetpoint2Control);

    auto* close = SetControlId(new QPushButton(tr("&Close"), this), ctl::kClose);
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CMivLevels::Tick() {
    const int address = Address();
    // The address is captured by value, and the read and MivLevelsLiveTick both run in the first
    // function with only the comm. ShowTick receives the finished tick.
    ReadThenShow<MivLevelsTick>(
        [address](CSerialComm& comm) {
            return MivLevelsLiveTick(ReadMivLevelsBlock(comm, address));
        },
        [this](const MivLevelsTick& tick) { return ShowTick(tick); });
}

int CMivLevels::ShowTick(const MivLevelsTick& tick) {
    for (std::size_t n = 0; n < levels_.size(); ++n) {
        Show(levels_[n].value, tick.levels[n]);
        Show(levels_[n].state, tick.states[n]);
        levels_[n].enter->setEnabled(tick.entryEnabled);
    }
    Show(setpoint1_, tick.setpoint1);
    Show(setpoint2_, tick.setpoint2);
    // kMivLevelsPollMs (100 ms) after a full read, kMivLevelsIdlePollMs (500 ms) after a failed
    // one.
    return tick.nextPollMs;
}

void CMivLevels::OnEnterLevel(int level) {
    const QLineEdit* shown = levels_[static_cast<std::size_t>(level - 1)].value;
    // The shown text is copied before the modal entry opens and serves as its starting value.
    const std::string current = shown->text().toStdString();
    RunWithPollSuspended(kMivLevelsPollMs, [&] {
        // No remote set-up mode: a level is an operating value the instrument takes at once.
        CFloatValueToInstr entry(Comm(), this);
        // For example, level 3 writes at kLevelEntry + 4 and takes its caption from string 10122.
        entry.Init(Address(), MivLevelEntryRegister(level),
                   LoadString(kLevelCaptionText + level - 1), current, 0);
        entry.exec();
    });
}

} // namespace pondix
