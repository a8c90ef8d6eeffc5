/*
 * Holds what the transmitter live windows share: the rows from the input signal down to the
 * status, the showing of a tick's shared part in them, and the program text. ProgramTextAfterBlock
 * builds the read that follows a poll's block. When the step asks for it, that read gives back a
 * closure that parks the text in programAhead_. ShowTransmitterTick passes the tick's step to
 * ApplyProgramStep, which takes that parked text or reads the text itself. A derived ShowBlock
 * must therefore call ShowTransmitterTick before it shows ProgramText().
 */
#include "windows/transmitter_instrument_window.h"

#include "instrument/instrument_ops.h"
#include "instrument/registers.h"
#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace pondix {

CTransmitterInstrument::CTransmitterInstrument(CSerialComm& comm, QWidget* parent)
    : CLiveInstrumentWindow(comm, reg::kTransmitterBlockCount, parent) {}

CLiveInstrumentWindow::ReadAfterBlock CTransmitterInstrument::ProgramTextAfterBlock(
    std::function<ProgramTextStep(const LiveBlock&)> step) {
    // Address and owner are copied when the read is built, and the step function is moved in, so
    // the closure keeps no reference to the caller's arguments.
    return [this, address = Address(), owner = Owner(), step = std::move(step)](
               CSerialComm& comm, const LiveBlock& block) -> std::function<void()> {
        // On a Keep or Blank step no request goes out and an empty function comes back, so
        // programAhead_ stays unset for this tick.
        if (step(block) != ProgramTextStep::Read)
            return {};
        // Only the pointer goes along: the window is reached on the user's thread alone, and
        // only while the tick's result is still wanted.
        return
            [this, text = ReadProgramText(comm, address, false, owner)] { programAhead_ = text; };
    };
}

void CTransmitterInstrument::ApplyProgramStep(ProgramTextStep step) {
    // What was read ahead serves this tick only.
    const std::optional<std::string> ahead = std::exchange(programAhead_, std::nullopt);
    switch (step) {
    case ProgramTextStep::Keep:
        break;
    // A Read step uses the parked text when there is one; either way the text comes from the same
    // non-interactive read.
    case ProgramTextStep::Read:
        if (ahead)
            program_ = *ahead;
        else // a tick shown without the poll's read behind it
            program_ = ReadProgramText(Comm(), Address(), false, Owner());
        break;
    case ProgramTextStep::Blank:
        // The blank text is the same as program_'s starting value.
        program_ = "------";
        break;
    }
}

// Takes eight rows: input signal, analogue output, two relays, two levels, state and status. For
// example, ZUN starts at row 5 and gets 13 back. Column 2 holds the unit labels and the Change
// buttons.
int CTransmitterInstrument::AddTransmitterRows(QGridLayout* fields, int row,
                                               const QString& level1Label,
                                               const QString& level2Label, int stateId) {
    TransmitterFields& t = transmitter_;
    t.inputSignal = AddField(fields, row, tr("Input signal:"), 1004);
    fields->addWidget(new QLabel(tr("mV/V"), this), row++, 2);
    t.analogueOutput = AddField(fields, row, tr("Analogue output:"), 1005);
    t.analogueUnit = SetControlId(new QLabel(tr("mA or V"), this), ctl::kAnalogueUnit);
    fields->addWidget(t.analogueUnit, row++, 2);
    t.relay1 = AddField(fields, row++, tr("Relay 1:"), 1006);
    t.relay2 = AddField(fields, row++, tr("Relay 2:"), 1007);
    t.level1 = AddField(fields, row, level1Label, 1008);
    auto* changeLevel1 = AddButton(tr("Change.."), 1013);
    fields->addWidget(changeLevel1, row++, 2);
    t.level2 = AddField(fields, row, level2Label, 1009);
    auto* changeLevel2 = AddButton(tr("Change.."), 1014);
    fields->addWidget(changeLevel2, row++, 2);
    t.state = AddField(fields, row++, tr("Instrument state:"), stateId, 2);
    t.status = AddField(fields, row++, tr("Status:"), 1017, 2);
    // Makes the status field at least 44 average characters wide, so a long status text is not cut
    // at once.
    t.status->setMinimumWidth(t.status->fontMetrics().averageCharWidth() * 44);
    SetLoggedFields(t.state, t.status);

    // Each button's lambda captures its own level field, so each button enters its own level with
    // its own register and number.
    const QLineEdit* level1 = t.level1;
    const QLineEdit* level2 = t.level2;
    connect(changeLevel1, &QPushButton::clicked, this,
            [this, level1] { EnterLevel(reg::kLevel1Entry, 10120, level1); });
    connect(changeLevel2, &QPushButton::clicked, this,
            [this, level2] { EnterLevel(reg::kLevel2Entry, 10121, level2); });
    AddInstrumentButtons({changeLevel1, changeLevel2});
    return row;
}

void CTransmitterInstrument::ShowTransmitterTick(const TransmitterTick& tick) {
    // The program step is taken first, so a caller reading ProgramText() after this call gets this
    // tick's text.
    ApplyProgramStep(tick.program);
    NoteSerialNumber(tick.serialNumber);
    const TransmitterFields& t = transmitter_;
    Show(t.inputSignal, tick.inputSignal);
    Show(t.analogueOutput, tick.analogueOutput);
    Show(t.analogueUnit, tick.analogueUnit);
    Show(t.relay1, tick.relay1);
    Show(t.relay2, tick.relay2);
    Show(t.level1, tick.level1);
    Show(t.level2, tick.level2);
    Show(t.state, tick.stateText);
    Show(t.status, tick.statusText);
    EnableInstrumentButtons(tick.buttonsEnabled);
}

} // namespace pondix
