#include "windows/orv_instrument_window.h"

#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

COrvInstrument::COrvInstrument(CSerialComm& comm, QWidget* parent)
    : CLiveInstrumentWindow(comm, kTransmitterBlockCount, parent) {
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureBitmap(144));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* fields = new QGridLayout;
    serialNumber_ = AddField(fields, 0, tr("Serial no:"), 1000);
    program_ = AddField(fields, 1, tr("Program:"), 1002);
    weight_ = AddField(fields, 2, tr("Weight:"), 1010);
    inputSignal_ = AddField(fields, 3, tr("Input signal:"), 1004);
    fields->addWidget(new QLabel(tr("mV/V"), this), 3, 2);
    analogueOutput_ = AddField(fields, 4, tr("Analogue output:"), 1005);
    analogueUnit_ = SetControlId(new QLabel(tr("mA or V"), this), 1171);
    fields->addWidget(analogueUnit_, 4, 2);
    relay1_ = AddField(fields, 5, tr("Relay 1:"), 1006);
    relay2_ = AddField(fields, 6, tr("Relay 2:"), 1007);
    level1_ = AddField(fields, 7, tr("Level 1:"), 1008);
    changeLevel1_ = AddButton(tr("Change.."), 1013);
    fields->addWidget(changeLevel1_, 7, 2);
    level2_ = AddField(fields, 8, tr("Level 2:"), 1009);
    changeLevel2_ = AddButton(tr("Change.."), 1014);
    fields->addWidget(changeLevel2_, 8, 2);
    state_ = AddField(fields, 9, tr("Instrument state:"), 1016, 2);
    status_ = AddField(fields, 10, tr("Status:"), 1017, 2);
    status_->setMinimumWidth(status_->fontMetrics().averageCharWidth() * 44);

    QVBoxLayout* buttons = BuildCommandButtons({1015, 1018, 1011, 1012});

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    ConnectLevelButtons(changeLevel1_, changeLevel2_, level1_, level2_);
    UpdateCaption();
}

void COrvInstrument::SetTypeIndex(int typeIndex) {
    typeIndex_ = typeIndex;
    UpdateCaption();
}

void COrvInstrument::UpdateCaption() {
    setWindowTitle(QString::fromStdString(TypeName(typeIndex_)) +
                   QStringLiteral(", address %1").arg(Address()));
}

int COrvInstrument::ShowBlock(const LiveBlock& block) {
    const OrvTick tick = OrvLiveTick(block, programCountdown_);
    programCountdown_ = tick.nextCountdown;
    ApplyProgramStep(tick.program);

    Show(serialNumber_, tick.serialNumber);
    Show(program_, ProgramText());
    Show(weight_, tick.weight);
    Show(inputSignal_, tick.inputSignal);
    Show(analogueOutput_, tick.analogueOutput);
    Show(analogueUnit_, tick.analogueUnit);
    Show(relay1_, tick.relay1);
    Show(relay2_, tick.relay2);
    Show(level1_, tick.level1);
    Show(level2_, tick.level2);
    Show(state_, tick.stateText);
    Show(status_, tick.statusText);
    EnableInstrumentButtons(tick.buttonsEnabled);
    return kLivePollMs;
}

} // namespace pondix
