/*
 * Runs the instrument search in a window with two read-only progress fields, a Stop button
 * (accept) and a Cancel button (reject). A single-shot timer drives the search: the first show
 * starts it, each tick asks one address, and the tick restarts the timer while addresses remain.
 * When the last address is asked, the window accepts by itself. Either closing path stops the
 * timer first, so no tick runs after the window closes.
 */
#include "selection/instrument_search_dialog.h"

#include "platform/qt_control_ids.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pondix {

CInstrumentSearchDialog::CInstrumentSearchDialog(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), search_(comm) {
    setWindowTitle(QStringLiteral("Instrument search"));
    addressField_ = SetControlId(new QLineEdit(this), 1158);
    foundField_ = SetControlId(new QLineEdit(this), 1010);
    // The fields only report progress; the keyboard belongs to Stop and Cancel.
    for (QLineEdit* field : {addressField_, foundField_}) {
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
    }
    // Before the first tick these show the first address of the range and zero found.
    addressField_->setText(QString::number(search_.Address()));
    foundField_->setText(QString::number(search_.NumberFound()));

    auto* buttons = new QDialogButtonBox(this);
    auto* stop =
        SetControlId(buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    stop->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInstrumentSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInstrumentSearchDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Searching for connected instruments, please wait !"), this), 0,
        0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Searching for instrument address:"), this), 1, 0);
    layout->addWidget(addressField_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Number of found instruments:"), this), 2, 0);
    layout->addWidget(foundField_, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);

    // The timer is restarted at the end of each tick, so that a slow address never makes ticks
    // pile up and each pause is counted from the end of the last exchange.
    timer_.setSingleShot(true);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CInstrumentSearchDialog::Tick);
}

void CInstrumentSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag keeps a second show, such as after the window is hidden and shown again, from
    // restarting a running or finished search.
    if (!started_) {
        started_ = true;
        timer_.start();
    }
}

void CInstrumentSearchDialog::Tick() {
    // Stopping first means a tick that takes long, or a reentrant timer event, cannot overlap the
    // exchange below.
    timer_.stop();
    if (search_.Done())
        return;
    // The address is read before `Tick`, because `Tick` moves `address_` on to the next one.
    const int asked = search_.Address();
    const bool more = search_.Tick();
    addressField_->setText(QString::number(asked));
    foundField_->setText(QString::number(search_.NumberFound()));
    // When `Tick` returns false, every address has been asked; for example, after address 247 the
    // window accepts.
    if (more)
        timer_.start();
    else
        accept();
}

// Both overrides stop the timer, so a close from Stop, Cancel or the last tick leaves no pending
// timeout.
void CInstrumentSearchDialog::accept() {
    timer_.stop();
    QDialog::accept();
}

void CInstrumentSearchDialog::reject() {
    timer_.stop();
    QDialog::reject();
}

} // namespace pondix
