/*
 * Implements the base of the small live dialogs. The first show starts the timer, and each timeout
 * stops it and calls the subclass's Tick. Tick answers through ReadThenShow, and the show step
 * starts the timer again only while the dialog is open. done and RunWithPollSuspended both stop
 * the timer and drop the line requester, so a read begun before them is never shown. Fields start
 * read-only with a dashed placeholder until a tick fills them.
 */
#include "windows/live_poll_dialog.h"

#include "platform/qt_control_ids.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>

namespace pondix {

CLivePollDialog::CLivePollDialog(CSerialComm& comm, const QString& captionStart, int firstTickMs,
                                 QWidget* parent)
    : QDialog(parent), comm_(comm), requests_(comm), captionStart_(captionStart),
      firstTickMs_(firstTickMs), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &CLivePollDialog::OnTimer);
    // The constructor gives the caption the default address 1, so the title is complete even
    // before the opener calls SetAddress.
    SetAddress(address_);
}

CLivePollDialog::~CLivePollDialog() = default;

void CLivePollDialog::SetAddress(int address) {
    address_ = address;
    setWindowTitle(captionStart_ + QStringLiteral(" %1").arg(address_));
}

void CLivePollDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that come from the window system, and any show while the dialog is already open, leave
    // the timer alone, so only the first show starts the poll.
    if (event->spontaneous() || open_)
        return;
    open_ = true;
    timer_->start(firstTickMs_);
}

void CLivePollDialog::OnTimer() {
    // Stopping first means only the show step of ReadThenShow starts the timer again, so the next
    // period counts from the end of this tick.
    timer_->stop();
    Tick();
}

void CLivePollDialog::StartTimer(int ms) {
    timer_->start(ms);
}

bool CLivePollDialog::IsPolling() const {
    // A stopped timer with a read still on the line counts as polling, because that read's show
    // step will restart the timer.
    return timer_->isActive() || requests_.Pending() > 0;
}

int CLivePollDialog::PollIntervalMs() const {
    return timer_->interval();
}

void CLivePollDialog::RunWithPollSuspended(int restartMs, const std::function<void()>& run) {
    timer_->stop();
    requests_.Drop();
    run();
    // If run closed the dialog, done has cleared open_ and the poll stays stopped.
    if (open_)
        timer_->start(restartMs);
}

void CLivePollDialog::done(int result) {
    open_ = false;
    timer_->stop();
    requests_.Drop();
    QDialog::done(result);
}

QLineEdit* CLivePollDialog::AddField(QGridLayout* grid, int row, int column, const QString& label,
                                     int id) {
    auto* edit = SetControlId(new QLineEdit(this), id);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setText(QStringLiteral("------"));
    auto* caption = new QLabel(label, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

void CLivePollDialog::Show(QLineEdit* edit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // When a tick shows the same text, the field is left untouched rather than being reset on
    // every tick.
    if (edit->text() != value)
        edit->setText(value);
}

} // namespace pondix
