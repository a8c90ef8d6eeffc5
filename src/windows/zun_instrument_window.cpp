/*
 * Runs the live window of a ZUN 3. The constructor builds the picture, the field grid with the
 * shared transmitter rows from row 5, the TARE/GRNET/ZERO keys and the command buttons. Each block
 * goes through ZunLiveTick twice. ReadsAfterBlock runs it on copies of programCountdown_ and
 * grossShown_ to decide whether the program text is read behind the block. ShowBlock runs it on
 * the members themselves, then stores the next countdown and gross flag. Because both calls start
 * from the same values, they agree on the program step. ShowBlock returns kLivePollMs each time.
 */
#include "windows/zun_instrument_window.h"

#include "calibration/test_weight_check_dialog.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/zun_setup.h"
#include "setup/zun_setup_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CZunInstrument::CZunInstrument(CSerialComm& comm, QWidget* parent)
    : CTransmitterInstrument(comm, parent) {
    // The series order (gross, net, input signal) must match the order of the values passed to
    // FeedTrend in ShowBlock; only the input signal carries a unit.
    SetTrendSeries({TrendSeries("Gross weight", ""), TrendSeries("Net weight", ""),
                    TrendSeries("Input signal", "mV/V")});
    SetWeightUnitFamily(ZunSetUpFamily());
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureBitmap(144));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* fields = new QGridLayout;
    program_ = AddField(fields, 0, tr("Program:"), 1002);
    serialNumber_ = AddField(fields, 1, tr("Serial no:"), 1000);
    displayedWeight_ = AddField(fields, 2, tr("Displayed weight:"), 1386);
    grossNet_ = SetControlId(new QLabel(tr("Gross/Net"), this), ctl::kGrossNetLabel);
    fields->addWidget(grossNet_, 2, 2);
    grossWeight_ = AddField(fields, 3, tr("Gross weight:"), 1381);
    netWeight_ = AddField(fields, 4, tr("Net weight:"), 1385);
    // The shared rows start below the five ZUN rows 0 to 4; their returned next row (13) is not
    // needed.
    AddTransmitterRows(fields, 5, tr("Level/Setpoint 1:"), tr("Level/Setpoint 2:"), 1382);

    tare_ = SetControlId(new CBitmapButton(QStringLiteral("TARE"), this), ctl::kTareKey);
    grossNetKey_ =
        SetControlId(new CBitmapButton(QStringLiteral("GRNET"), this), ctl::kGrossNetKey);
    zero_ = SetControlId(new CBitmapButton(QStringLiteral("ZERO"), this), ctl::kZeroKey);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(tare_);
    keys->addWidget(grossNetKey_);
    keys->addWidget(zero_);
    keys->addStretch();

    // The check with test weights polls by itself, with the window's poll stopped.
    auto* check = AddButton(QString::fromStdString(LoadString(str::kCheckMenu)), ctl::kCheckButton);
    connect(check, &QPushButton::clicked, this, [this] {
        RunWithPollSuspended(kLivePollMs, [this] {
            RunTestWeightCheck(Comm(), Address(), WindowTypeIndex(), this);
        });
    });
    QVBoxLayout* buttons = BuildCommandButtons({1383, 1384, 1379, 1380}, {check});

    auto* middle = new QVBoxLayout;
    middle->addLayout(fields);
    middle->addLayout(keys);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(tare_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kTareCommand); });
    connect(zero_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kZeroCommand); });
    // The command is chosen from grossShown_ at click time, so it follows the gross/net state of
    // the last tick shown.
    connect(grossNetKey_, &QAbstractButton::clicked, this,
            [this] { SendButtonCommand(GrossNetCommand(grossShown_)); });
    UpdateCaption();
}

void CZunInstrument::UpdateCaption() {
    setWindowTitle(tr("ZUN 3, address") + QStringLiteral(" %1").arg(Address()));
}

CLiveInstrumentWindow::ReadAfterBlock CZunInstrument::ReadsAfterBlock() {
    return ProgramTextAfterBlock(
        [countdown = programCountdown_, gross = grossShown_](const LiveBlock& block) {
            return ZunLiveTick(block, countdown, gross).program;
        });
}

int CZunInstrument::ShowBlock(const LiveBlock& block) {
    const ZunTick tick = ZunLiveTick(block, programCountdown_, grossShown_);
    // Both values carry over to the next tick's ZunLiveTick call and to the next ReadsAfterBlock.
    programCountdown_ = tick.nextCountdown;
    grossShown_ = tick.grossShown;
    // This comes before the program field, because ProgramText() only holds this tick's text once
    // ShowTransmitterTick has applied the step.
    ShowTransmitterTick(tick);
    Show(program_, ProgramText());
    Show(serialNumber_, tick.serialNumber);
    Show(displayedWeight_, tick.displayedWeight);
    Show(grossNet_, tick.grossNetLabel);
    Show(grossWeight_, tick.grossWeight);
    Show(netWeight_, tick.netWeight);
    // The three operator keys are switched on and off together, following the tick.
    for (CBitmapButton* key : {tare_, grossNetKey_, zero_})
        key->setEnabled(tick.keysEnabled);
    // The values go in the same order as the series set in the constructor.
    FeedTrend({tick.grossWeight, tick.netWeight, tick.inputSignal});
    return kLivePollMs;
}

void CZunInstrument::OpenSetUp(bool edit) {
    // The sheet is built and run modally inside the lambda, so it lives only while RunSetUpSheet
    // runs it.
    RunSetUpSheet(edit, [this, edit] {
        CZunSetUpPropSheet sheet(Comm(), Address(), edit, this);
        sheet.DoModal();
    });
}

} // namespace pondix
