#include "windows/zun_instrument_window.h"

#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CZunInstrument::CZunInstrument(CSerialComm& comm, QWidget* parent)
    : CLiveInstrumentWindow(comm, kTransmitterBlockCount, parent) {
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureBitmap(144));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* fields = new QGridLayout;
    program_ = AddField(fields, 0, tr("Program:"), 1002);
    serialNumber_ = AddField(fields, 1, tr("Serial no:"), 1000);
    displayedWeight_ = AddField(fields, 2, tr("Displayed weight:"), 1386);
    grossNet_ = SetControlId(new QLabel(tr("Gross/Net"), this), 1184);
    fields->addWidget(grossNet_, 2, 2);
    grossWeight_ = AddField(fields, 3, tr("Gross weight:"), 1381);
    netWeight_ = AddField(fields, 4, tr("Net weight:"), 1385);
    inputSignal_ = AddField(fields, 5, tr("Input signal:"), 1004);
    fields->addWidget(new QLabel(tr("mV/V"), this), 5, 2);
    analogueOutput_ = AddField(fields, 6, tr("Analogue output:"), 1005);
    analogueUnit_ = SetControlId(new QLabel(tr("mA or V"), this), 1171);
    fields->addWidget(analogueUnit_, 6, 2);
    relay1_ = AddField(fields, 7, tr("Relay 1:"), 1006);
    relay2_ = AddField(fields, 8, tr("Relay 2:"), 1007);
    level1_ = AddField(fields, 9, tr("Level/Setpoint 1:"), 1008);
    changeLevel1_ = AddButton(tr("Change.."), 1013);
    fields->addWidget(changeLevel1_, 9, 2);
    level2_ = AddField(fields, 10, tr("Level/Setpoint 2:"), 1009);
    changeLevel2_ = AddButton(tr("Change.."), 1014);
    fields->addWidget(changeLevel2_, 10, 2);
    state_ = AddField(fields, 11, tr("Instrument state:"), 1382, 2);
    status_ = AddField(fields, 12, tr("Status:"), 1017, 2);
    status_->setMinimumWidth(status_->fontMetrics().averageCharWidth() * 44);

    tare_ = SetControlId(new CBitmapButton(QStringLiteral("TARE"), this), 1178);
    grossNetKey_ = SetControlId(new CBitmapButton(QStringLiteral("GRNET"), this), 1179);
    zero_ = SetControlId(new CBitmapButton(QStringLiteral("ZERO"), this), 1180);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(tare_);
    keys->addWidget(grossNetKey_);
    keys->addWidget(zero_);
    keys->addStretch();

    QVBoxLayout* buttons = BuildCommandButtons({1383, 1384, 1379, 1380});

    auto* middle = new QVBoxLayout;
    middle->addLayout(fields);
    middle->addLayout(keys);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    ConnectLevelButtons(changeLevel1_, changeLevel2_, level1_, level2_);
    connect(tare_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kTareCommand); });
    connect(zero_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kZeroCommand); });
    connect(grossNetKey_, &QAbstractButton::clicked, this,
            [this] { SendButtonCommand(GrossNetCommand(grossShown_)); });
    UpdateCaption();
}

void CZunInstrument::UpdateCaption() {
    setWindowTitle(tr("ZUN 3, address") + QStringLiteral(" %1").arg(Address()));
}

int CZunInstrument::ShowBlock(const LiveBlock& block) {
    const ZunTick tick = ZunLiveTick(block, programCountdown_, grossShown_);
    programCountdown_ = tick.nextCountdown;
    grossShown_ = tick.grossShown;
    ApplyProgramStep(tick.program);

    Show(program_, ProgramText());
    Show(serialNumber_, tick.serialNumber);
    Show(displayedWeight_, tick.displayedWeight);
    Show(grossNet_, tick.grossNetLabel);
    Show(grossWeight_, tick.grossWeight);
    Show(netWeight_, tick.netWeight);
    Show(inputSignal_, tick.inputSignal);
    Show(analogueOutput_, tick.analogueOutput);
    Show(analogueUnit_, tick.analogueUnit);
    Show(relay1_, tick.relay1);
    Show(relay2_, tick.relay2);
    Show(level1_, tick.level1);
    Show(level2_, tick.level2);
    Show(state_, tick.stateText);
    Show(status_, tick.statusText);
    for (CBitmapButton* key : {tare_, grossNetKey_, zero_})
        key->setEnabled(tick.keysEnabled);
    EnableInstrumentButtons(tick.buttonsEnabled);
    return kLivePollMs;
}

} // namespace pondix
