/*
 * Runs the live window of one instrument at one address. After the first show it offers a start,
 * then polls the instrument with a single-shot timer whose next interval is decided by each shown
 * block. Each poll goes through requests_, which runs the read with the serial link and hands the
 * result back to ShowBlock. RunWithPollSuspended and done stop the timer and drop any pending read
 * before modal work or closing. recording_ collects shown texts for the trend dialog and the
 * optional log.
 */
#include "windows/live_instrument_window.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/backup_instr_dialog.h"
#include "files/restore_instr_dialog.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/setup_session.h"
#include "trend/trend_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace pondix {

CLiveInstrumentWindow::CLiveInstrumentWindow(CSerialComm& comm, int blockCount, QWidget* parent)
    : QDialog(parent), comm_(comm), requests_(comm), blockCount_(blockCount),
      timer_(new QTimer(this)), recording_(comm, [this] { RefreshTrend(); }) {
    connect(timer_, &QTimer::timeout, this, &CLiveInstrumentWindow::OnTimer);
}

CLiveInstrumentWindow::~CLiveInstrumentWindow() = default;

void CLiveInstrumentWindow::SetTrendSeries(std::vector<TrendSeries> series) {
    recording_.SetSeries(std::move(series));
}

void CLiveInstrumentWindow::FeedTrend(const std::vector<std::string>& shownTexts) {
    recording_.Add(shownTexts);
    RefreshTrend();
    if (!recording_.LogRunning())
        return;
    // The log record carries the address, the type name and the texts of the fields set by
    // SetLoggedFields; a field that was not set leaves its text empty.
    LiveLogContext context{address_, TypeName(WindowTypeIndex()), {}, {}};
    if (loggedState_ != nullptr)
        context.state = loggedState_->text().toStdString();
    if (loggedStatus_ != nullptr)
        context.status = loggedStatus_->text().toStdString();
    // When Log returns false, the log button is brought back in line with LogRunning.
    if (!recording_.Log(shownTexts, context, Owner()))
        ShowLogState();
}

void CLiveInstrumentWindow::RefreshTrend() {
    // A trend dialog that is hidden or was never opened is not refreshed; OpenTrend refreshes it
    // when it is shown.
    if (trendDialog_ != nullptr && trendDialog_->isVisible())
        trendDialog_->Refresh();
}

void CLiveInstrumentWindow::SetLoggedFields(const QLineEdit* state, const QLineEdit* status) {
    loggedState_ = state;
    loggedStatus_ = status;
}

void CLiveInstrumentWindow::ToggleLog() {
    recording_.ToggleLog(Owner(), address_);
    ShowLogState();
}

void CLiveInstrumentWindow::ShowLogState() {
    if (logButton_ == nullptr)
        return;
    const bool running = recording_.LogRunning();
    logButton_->setChecked(running);
    logButton_->setText(
        QString::fromStdString(LoadString(running ? str::kStopWindowLog : str::kStartWindowLog)));
    logButton_->setToolTip(running ? QString::fromStdString(LoadStringWith(str::kLiveLogRunning,
                                                                           {recording_.LogPath()}))
                                   : QString());
}

void CLiveInstrumentWindow::OpenTrend() {
    recording_.AskWeightUnit(address_);
    // The trend dialog is built once and kept as a child. Its instrument source reads the type,
    // address and serial number when called, so later changes such as SetAddress show up.
    if (trendDialog_ == nullptr) {
        trendDialog_ = new CTrendDialog(recording_.Trend(), comm_.GetPrompter(), this);
        trendDialog_->setWindowTitle(windowTitle() + tr(" - Trend"));
        trendDialog_->SetInstrumentSource([this] {
            return TrendInstrument{TypeName(WindowTypeIndex()), address_, serialNumber_};
        });
    }
    trendDialog_->show();
    trendDialog_->raise();
    trendDialog_->Refresh();
}

void CLiveInstrumentWindow::SetAddress(int address) {
    address_ = address;
    UpdateCaption();
}

void CLiveInstrumentWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, and any show after the first
    // never queue the offer again.
    if (event->spontaneous() || opened_ || openingQueued_)
        return;
    // The start offer is a modal question: asked from inside the show event, its event loop
    // would run while the window is half shown and leave it without its size. It comes as soon
    // as the window is up.
    openingQueued_ = true;
    // The context object drops the call if the window is destroyed first, and a window hidden
    // before the call runs is not opened.
    QTimer::singleShot(0, this, [this] {
        openingQueued_ = false;
        if (isVisible())
            OnInitDialog();
    });
}

void CLiveInstrumentWindow::OnInitDialog() {
    if (opened_)
        return;
    // opened_ is set before the question so that a second call during its event loop returns at
    // once; done clears it again.
    opened_ = true;
    // An instrument waiting for start is offered a start; a failed read has been reported, and
    // the poll shows the rest.
    ReadStateAndOfferStart(comm_, address_, reg::kState, true, Owner());
    if (opened_) // the window may have been closed while the question was open
        timer_->start(kLivePollMs);
}

void CLiveInstrumentWindow::OnTimer() {
    timer_->stop();
    if (TickPending())
        return; // the read on its way starts the timer again
    struct TickRead {
        LiveBlock block;
        std::function<void()> handOver; // what was read behind the block
    };
    requests_.Request<TickRead>(
        [address = address_, count = blockCount_, after = ReadsAfterBlock()](CSerialComm& comm) {
            TickRead read{ReadLiveBlock(comm, address, count), {}};
            if (after)
                read.handOver = after(comm, read.block);
            return read;
        },
        [this](const TickRead& read) {
            if (read.handOver)
                read.handOver();
            // ShowBlock returns the delay to the next poll, and the timer restarts only while the
            // window is open.
            const int nextMs = ShowBlock(read.block);
            if (opened_)
                timer_->start(nextMs);
        });
}

bool CLiveInstrumentWindow::IsPolling() const {
    // A read in flight counts as polling even while the timer is stopped.
    return timer_->isActive() || TickPending();
}

int CLiveInstrumentWindow::PollIntervalMs() const {
    return timer_->interval();
}

void CLiveInstrumentWindow::RunWithPollSuspended(int restartMs, const std::function<void()>& run) {
    timer_->stop();
    // Dropping the pending read keeps its result from reaching the window during or after run. The
    // poll restarts after restartMs only if the window is still open.
    requests_.Drop();
    run();
    if (opened_)
        timer_->start(restartMs);
}

void CLiveInstrumentWindow::done(int result) {
    // QDialog routes accept and reject here, so every close path stops the poll, closes the trend
    // dialog, stops recording and resets the log button. opened_ is cleared first so that
    // callbacks finishing later do not restart the timer.
    opened_ = false;
    timer_->stop();
    requests_.Drop();
    if (trendDialog_ != nullptr)
        trendDialog_->close();
    recording_.Stop();
    ShowLogState();
    QDialog::done(result);
}

void CLiveInstrumentWindow::OpenSetUp(bool) {}

void CLiveInstrumentWindow::RunSetUpSheet(bool edit, const std::function<void()>& runSheet) {
    // When PrepareSetUp refuses, the poll keeps running untouched.
    if (!PrepareSetUp(Comm(), Address(), edit, Owner()))
        return;
    // After an edit the window shows the instrument's new state at once.
    RunWithPollSuspended(edit ? 0 : kLivePollMs, runSheet);
}

void CLiveInstrumentWindow::OpenBackup() {
    RunWithPollSuspended(kLivePollMs, [this] {
        CBackupInstr dialog(Comm(), this);
        dialog.SetInstrument(Address(), WindowTypeIndex());
        dialog.exec();
    });
}

void CLiveInstrumentWindow::OpenRestore() {
    RunWithPollSuspended(kLivePollMs, [this] {
        CRestoreInstr dialog(Comm(), this);
        dialog.SetInstrument(Address(), WindowTypeIndex());
        dialog.exec();
    });
}

OwnerHandle CLiveInstrumentWindow::Owner() {
    return ToOwnerHandle(this);
}

void CLiveInstrumentWindow::SendButtonCommand(int command) {
    SendCommand(comm_, address_, command, true, "", "", Owner());
}

void CLiveInstrumentWindow::EnterLevel(int entryRegister, int captionId, const QLineEdit* shown) {
    // No remote set-up mode: the level is an operating value the instrument takes at once.
    CFloatValueToInstr entry(comm_, this);
    // The field's shown text is the starting value, so shown must not be null.
    entry.Init(address_, entryRegister, LoadString(captionId), shown->text().toStdString(), 0);
    entry.exec();
}

QLineEdit* CLiveInstrumentWindow::AddField(QGridLayout* grid, int row, const QString& label, int id,
                                           int span) {
    auto* edit = SetControlId(new QLineEdit(this), id);
    edit->setReadOnly(true);
    // Read-only with click focus, so the user can select and copy a value but Tab skips the field;
    // it shows "------" until the first block arrives.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setText(QStringLiteral("------"));
    auto* caption = new QLabel(label, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy lets a mnemonic in the label move focus to the field.
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1, 1, span);
    return edit;
}

QPushButton* CLiveInstrumentWindow::AddButton(const QString& text, int id) {
    auto* button = SetControlId(new QPushButton(text, this), id);
    // Without auto-default, Enter keeps going to the default button, which BuildCommandButtons
    // sets to Close.
    button->setAutoDefault(false);
    return button;
}

QVBoxLayout*
CLiveInstrumentWindow::BuildCommandButtons(const CommandButtonIds& ids,
                                           const std::vector<QPushButton*>& moreInSetUpGroup) {
    auto* setUpBox = new QGroupBox(this);
    auto* editSetUp = AddButton(tr("&Edit Set-up"), ids.editSetUp);
    auto* showSetUp = AddButton(tr("&Show Set-up"), ids.showSetUp);
    auto* setUpLayout = new QVBoxLayout(setUpBox);
    setUpLayout->addWidget(editSetUp);
    setUpLayout->addWidget(showSetUp);
    for (QPushButton* button : moreInSetUpGroup)
        setUpLayout->addWidget(button);
    auto* start = AddButton(tr("S&tart instr."), 1157);
    auto* backup = AddButton(tr("&Backup"), ids.backup);
    auto* restore = AddButton(tr("&Restore"), ids.restore);
    auto* trend = AddButton(tr("T&rend"), ctl::kTrendButton);
    logButton_ =
        AddButton(QString::fromStdString(LoadString(str::kStartWindowLog)), ctl::kLogButton);
    logButton_->setCheckable(true);
    auto* close = AddButton(tr("&Close"), 2);
    auto* help = AddButton(tr("Help"), 1065);
    help->hide();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(setUpBox);
    buttons->addWidget(start);
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(trend);
    buttons->addWidget(logButton_);
    buttons->addWidget(close);
    buttons->addWidget(help);

    connect(editSetUp, &QPushButton::clicked, this, [this] { OpenSetUp(true); });
    connect(showSetUp, &QPushButton::clicked, this, [this] { OpenSetUp(false); });
    connect(start, &QPushButton::clicked, this, [this] { SendButtonCommand(kStartCommand); });
    connect(backup, &QPushButton::clicked, this, [this] { OpenBackup(); });
    connect(restore, &QPushButton::clicked, this, [this] { OpenRestore(); });
    connect(trend, &QPushButton::clicked, this, &CLiveInstrumentWindow::OpenTrend);
    connect(logButton_, &QPushButton::clicked, this, &CLiveInstrumentWindow::ToggleLog);
    // Close goes through reject and so through done.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    close->setDefault(true);
    // Only these buttons and the extra set-up ones are switched by EnableInstrumentButtons; Trend,
    // the log button, Close and Help stay as they are.
    AddInstrumentButtons({editSetUp, showSetUp, start, backup, restore});
    AddInstrumentButtons(moreInSetUpGroup);
    return buttons;
}

void CLiveInstrumentWindow::AddInstrumentButtons(const std::vector<QPushButton*>& buttons) {
    instrumentButtons_.insert(instrumentButtons_.end(), buttons.begin(), buttons.end());
}

void CLiveInstrumentWindow::EnableInstrumentButtons(bool enabled) {
    for (QPushButton* button : instrumentButtons_)
        button->setEnabled(enabled);
}

void CLiveInstrumentWindow::Show(QLineEdit* edit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // Setting the text only when it changes keeps an unchanged field's selection, which
    // QLineEdit::setText would clear.
    if (edit->text() != value)
        edit->setText(value);
}

void CLiveInstrumentWindow::Show(QLabel* label, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (label->text() != value)
        label->setText(value);
}

} // namespace pondix
