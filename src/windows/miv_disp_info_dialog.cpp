/*
 * Implements the MIV information dialog: five read-only fields and a rename button, polled through
 * ReadThenShow. Each tick reads kMivInfoBlockCount registers on the line's thread. MivDispInfoTick
 * works out the tick from that block and from the memory carried over from the last tick, and it
 * is handed the program-text and name reads as callables. ShowTick stores the new memory, fills
 * the fields, enables renaming as the tick says, and returns the delay before the next tick.
 * Renaming runs a string entry with the poll suspended.
 */
#include "windows/miv_disp_info_dialog.h"

#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "setup/string_data_to_instr_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {
namespace {
constexpr int kInstrumentNameText = 400;
}

CMivDispInfo::CMivDispInfo(CSerialComm& comm, QWidget* parent)
    : CLivePollDialog(comm, tr("MIV 3 Instrument information, address"), kLivePollMs, parent) {
    auto* fields = new QGridLayout;
    name_ = AddField(fields, 0, 0, tr("Instrument name:"), 1174);
    rename_ = SetControlId(new QPushButton(tr(">>"), this), ctl::kRename);
    rename_->setAutoDefault(false);
    // Renaming stays disabled until a tick says it is allowed.
    rename_->setEnabled(false);
    fields->addWidget(rename_, 0, 2);
    serialNumber_ = AddField(fields, 1, 0, tr("Serial no:"), 1173);
    program_ = AddField(fields, 2, 0, tr("Program:"), 1323);
    grossWeight_ = AddField(fields, 3, 0, tr("Gross weight:"), 1182);
    inputSignal_ = AddField(fields, 4, 0, tr("Input signal:"), 1004);
    fields->addWidget(new QLabel(tr("mV/V"), this), 4, 2);
    name_->setMinimumWidth(name_->fontMetrics().averageCharWidth() * 16);

    auto* close = SetControlId(new QPushButton(tr("&Close"), this), ctl::kClose);
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(rename_, &QPushButton::clicked, this, &CMivDispInfo::OnRename);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CMivDispInfo::Tick() {
    const int address = Address();
    const OwnerHandle owner = ToOwnerHandle(this);
    ReadThenShow<MivInfoTick>(
        [address, owner, memory = memory_](CSerialComm& comm) {
            const LiveBlock block = ReadLiveBlock(comm, address, kMivInfoBlockCount);
            return MivDispInfoTick(
                block, memory, [&] { return ReadProgramText(comm, address, false, owner); },
                [&] { return ReadMivName(comm, address); });
        },
        [this](const MivInfoTick& tick) { return ShowTick(tick); });
}

int CMivDispInfo::ShowTick(const MivInfoTick& tick) {
    // The memory is stored first because the next tick's read starts from it. The program field
    // shows the text kept in memory, not a field of this tick.
    memory_ = tick.memory;
    Show(name_, tick.name);
    Show(serialNumber_, tick.serialNumber);
    Show(program_, memory_.program);
    Show(grossWeight_, tick.grossWeight);
    Show(inputSignal_, tick.inputSignal);
    rename_->setEnabled(tick.renameEnabled);
    return tick.nextPollMs;
}

void CMivDispInfo::OnRename() {
    // The name is taken from the field before the poll stops, and it becomes the entry's starting
    // text.
    const std::string current = name_->text().toStdString();
    // The poll starts again kLivePollMs after the entry dialog closes.
    RunWithPollSuspended(kLivePollMs, [&] {
        // No remote set-up mode: the name is written straight into the instrument.
        CStringDataToInstr entry(Comm(), this);
        entry.Init(Address(), reg::miv::kName, LoadString(kInstrumentNameText), current,
                   reg::miv::kNameRegisters);
        entry.exec();
    });
}

} // namespace pondix
