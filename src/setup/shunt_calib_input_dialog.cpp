/*
 * Lets the user type a calibration value or, after connecting the instrument's shunt resistor,
 * take the live input signal shown in the entry, and writes the value to one register on OK. A
 * single-shot timer, first started as the dialog shows, polls the instrument: every 1000 ms the
 * status while not connected, every 200 ms the signal once connected. The flag signalReady_, set
 * only by those polls, gates both Connect and a connected OK. Init must run before the dialog is
 * shown, and a successful OK or any Cancel stops the timer and sends shunt-off when connected.
 */
#include "setup/shunt_calib_input_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/commands.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/calibration_live.h"
#include "setup/setup_model.h"
#include "setup/value_entry_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace pondix {

// The Connect button is made first so it can go into the shared layout as its extra button; that
// layout does not wire it, so its clicked signal is connected here.
CShuntCalibInput::CShuntCalibInput(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), comm_(comm), timer_(new QTimer(this)) {
    connect_ = SetControlId(new QPushButton(QStringLiteral("Connect shunt resistor"), this),
                            ctl::kConnectShunt);
    const ValueEntryControls controls =
        BuildValueEntryControls(*this, ctl::kShuntEntry, QStringLiteral("Cancel"), connect_);
    entry_ = controls.entry;
    ok_ = controls.ok;
    // Single shot because each poll restarts the timer itself with the interval of the current
    // state, so the rate changes as soon as the shunt is connected.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CShuntCalibInput::OnTimer);
    connect(connect_, &QPushButton::clicked, this, &CShuntCalibInput::OnConnect);
}

void CShuntCalibInput::Init(int address, int reg, const std::string& caption,
                            const std::string& initialText, int timeoutMs) {
    address_ = address;
    register_ = reg;
    timeoutMs_ = timeoutMs;
    setWindowTitle(QString::fromStdString(caption));
    entry_->setText(QString::fromStdString(initialText));
}

void CShuntCalibInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    entry_->setFocus();
    // A zero delay runs the first poll once control returns to the event loop, with the dialog
    // already visible.
    timer_->start(0);
}

void CShuntCalibInput::OnTimer() {
    timer_->stop();
    // Cleared before every read, so a failed read keeps Connect and a connected OK blocked until a
    // later poll confirms the state again.
    signalReady_ = false;
    if (connected_) {
        const ShuntSignal signal = ReadShuntSignal(comm_, address_);
        signalReady_ = signal.ready;
        entry_->setText(QString::fromStdString(signal.text));
        timer_->start(kConnectedPollMs);
        return;
    }
    // While not connected the status decides: remote set-up mode allows Connect, and a status
    // showing the resistor connected sends shunt-off. When nothing is read, signalReady_ stays
    // false.
    if (const auto code = ReadStatusCode(comm_, address_)) {
        if (*code == status::kRemoteSetUp)
            signalReady_ = true;
        else if (*code == status::kCalibrationResistor)
            Disconnect(); // left connected by someone else
    }
    timer_->start(kStatusPollMs);
}

// The command's result is dropped; polling or closing goes on either way.
void CShuntCalibInput::Disconnect() {
    (void)SendCommand(comm_, address_, cmd::kShuntOff, false, "", "", ToOwnerHandle(this));
}

// After shunt-on succeeds, the button is disabled and the entry turns read-only, showing dashes
// until the first signal poll replaces them.
void CShuntCalibInput::OnConnect() {
    const OwnerHandle owner = ToOwnerHandle(this);
    if (!signalReady_) {
        comm_.GetPrompter().ShowError(owner, LoadString(str::kWeightSignalNotValid),
                                      PromptCaption::AppTitle);
        return;
    }
    if (!SendCommand(comm_, address_, cmd::kShuntOn, true, "", "", owner))
        return;
    connect_->setEnabled(false);
    ok_->setFocus();
    entry_->setText(QString::fromLatin1(kSetUpDashes));
    signalReady_ = false;
    connected_ = true;
    entry_->setReadOnly(true);
    entry_->setFocusPolicy(Qt::NoFocus);
}

void CShuntCalibInput::accept() {
    const OwnerHandle owner = ToOwnerHandle(this);
    const auto wait = comm_.GetPrompter().WaitCursor();
    // Once connected, OK writes only a signal the last poll reported ready; unconnected, any text
    // that parses is written.
    if (connected_ && !signalReady_) {
        comm_.GetPrompter().ShowError(owner, LoadString(str::kWeightSignalNotValid),
                                      PromptCaption::AppTitle);
        return;
    }
    const EnteredValue entered =
        ParseEnteredValue(entry_->text().toStdString(), comm_.GetPrompter(), owner);
    const bool written =
        entered.ok && WriteFloatValue(comm_, address_, register_, entered.value, timeoutMs_, owner);
    if (!written) {
        // The dialog stays open on a failed parse or write; focus returns to the entry only while
        // it is still editable.
        if (!connected_)
            entry_->setFocus();
        return;
    }
    value_ = entered.value;
    timer_->stop();
    if (connected_)
        Disconnect();
    QDialog::accept();
}

void CShuntCalibInput::reject() {
    timer_->stop();
    if (connected_)
        Disconnect();
    QDialog::reject();
}

} // namespace pondix
