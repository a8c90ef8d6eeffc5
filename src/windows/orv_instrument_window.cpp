/*
 * Builds and runs the live window of a transmitter whose type, set through SetTypeIndex, names the
 * caption and goes to the set-up sheet. A polled block can become an OrvTick twice. The first time
 * is on the line, through ProgramTextAfterBlock, with a copy of programCountdown_ and only for the
 * tick's program part. The second is in ShowBlock, which advances programCountdown_ and shows the
 * tick in the shared transmitter rows and this window's own fields. The trend is fed weight and
 * input signal.
 */
#include "windows/orv_instrument_window.h"

#include "calibration/test_weight_check_dialog.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/orv_setup.h"
#include "setup/orv_setup_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

COrvInstrument::COrvInstrument(CSerialComm& comm, QWidget* parent)
    : CTransmitterInstrument(comm, parent) {
    // Weight comes first and input signal second, in mV/V, matching the order FeedTrend receives
    // in ShowBlock.
    SetTrendSeries({TrendSeries("Weight", ""), TrendSeries("Input signal", "mV/V")});
    SetWeightUnitFamily(OrvSetUpFamily());
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureBitmap(144));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* fields = new QGridLayout;
    serialNumber_ = AddField(fields, 0, tr("Serial no:"), 1000);
    program_ = AddField(fields, 1, tr("Program:"), 1002);
    weight_ = AddField(fields, 2, tr("Weight:"), 1010);
    // The shared transmitter rows start at row 3, below the serial number, program and weight.
    AddTransmitterRows(fields, 3, tr("Level 1:"), tr("Level 2:"), 1016);

    // The check with test weights polls by itself, with the window's poll stopped.
    auto* check = AddButton(QString::fromStdString(LoadString(str::kCheckMenu)), ctl::kCheckButton);
    connect(check, &QPushButton::clicked, this, [this] {
        RunWithPollSuspended(kLivePollMs, [this] {
            RunTestWeightCheck(Comm(), Address(), WindowTypeIndex(), this);
        });
    });
    QVBoxLayout* buttons = BuildCommandButtons({1015, 1018, 1011, 1012}, {check});

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    UpdateCaption();
}

// typeIndex_ feeds both the caption and the set-up sheet, so it must be set before either is used.
void COrvInstrument::SetTypeIndex(int typeIndex) {
    typeIndex_ = typeIndex;
    UpdateCaption();
}

void COrvInstrument::UpdateCaption() {
    setWindowTitle(QString::fromStdString(TypeName(typeIndex_)) +
                   QStringLiteral(", address %1").arg(Address()));
}

void COrvInstrument::OpenSetUp(bool edit) {
    RunSetUpSheet(edit, [this, edit] {
        COrvSetUpPropSheet sheet(Comm(), typeIndex_, Address(), edit, this);
        sheet.DoModal();
    });
}

CLiveInstrumentWindow::ReadAfterBlock COrvInstrument::ReadsAfterBlock() {
    // The countdown is copied when this is called, so the line-side tick only reads a snapshot and
    // programCountdown_ is left for ShowBlock to advance.
    return ProgramTextAfterBlock([countdown = programCountdown_](const LiveBlock& block) {
        return OrvLiveTick(block, countdown).program;
    });
}

int COrvInstrument::ShowBlock(const LiveBlock& block) {
    const OrvTick tick = OrvLiveTick(block, programCountdown_);
    programCountdown_ = tick.nextCountdown;
    ShowTransmitterTick(tick);
    Show(serialNumber_, tick.serialNumber);
    // The program field shows the text the base keeps in ProgramText, not a field of the tick.
    Show(program_, ProgramText());
    Show(weight_, tick.weight);
    FeedTrend({tick.weight, tick.inputSignal});
    // The window always polls at kLivePollMs, even when the instrument does not answer, unlike the
    // MIV window.
    return kLivePollMs;
}

} // namespace pondix
