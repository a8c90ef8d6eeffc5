/*
 * Shows the master's traffic while the window is open. The constructor builds the frame list with
 * its detail line, the per-address table with its note, and the buttons, then hands its
 * TrafficCapture to comm_ as traffic listener. A timer calls Refresh every 100 ms, which appends
 * the capture's lines from shownNext_ on and updates the table. Pause, copy and save refresh
 * first, so they act on everything captured so far.
 */
#include "traffic/traffic_window.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace pondix {
namespace {

constexpr int kTitleId = 61000;
constexpr int kPauseId = 61002;
constexpr int kContinueId = 61003;
constexpr int kClearId = 61004;
constexpr int kCopyId = 61005;
constexpr int kSaveId = 61006;
constexpr int kSaveFilterId = 61007;
constexpr int kSaveFailedId = 61008;
constexpr int kTimeoutNoteId = 62014; // %1 the suggested additional receive timeout
constexpr int kRefreshMs = 100;
constexpr const char* kObjectName = "communicationTraffic";

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

} // namespace

// Only direct children of parent are searched, by object name; with no parent a new window is made
// every time.
CTrafficWindow* CTrafficWindow::Open(CSerialComm& comm, QWidget* parent) {
    auto* window = parent != nullptr
                       ? parent->findChild<CTrafficWindow*>(kObjectName, Qt::FindDirectChildrenOnly)
                       : nullptr;
    if (window == nullptr)
        window = new CTrafficWindow(comm, parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

CTrafficWindow::CTrafficWindow(CSerialComm& comm, QWidget* parent)
    : QWidget(parent, Qt::Window), comm_(comm), capture_(comm.GetClock()) {
    setObjectName(kObjectName);
    // Closing deletes the window, whose destructor detaches the capture; the next Open then makes
    // a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(kTitleId));

    list_ = new QPlainTextEdit(this);
    list_->setReadOnly(true);
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The document drops its oldest lines beyond kTrafficLineLimit, which also bounds what Lines,
    // copy and save can give.
    list_->setMaximumBlockCount(static_cast<int>(kTrafficLineLimit));
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    detail_ = new QPlainTextEdit(this);
    detail_->setReadOnly(true);
    detail_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    detail_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    detail_->setFont(list_->font());
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        constexpr int kDetailLines = 4;
        const QMargins margins = detail_->contentsMargins();
        // This is four font lines plus the document margin above and below plus the widget's
        // margins. With a line spacing of 16 and a document margin of 4, that is 64 + 8 + margins,
        // so exactly four wrapped lines fit.
        detail_->setFixedHeight(QFontMetrics(detail_->font()).lineSpacing() * kDetailLines +
                                2 * static_cast<int>(detail_->document()->documentMargin()) +
                                margins.top() + margins.bottom());
    }
    connect(list_, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowDetail(); });

    pause_ = new QPushButton(Text(kPauseId), this);
    // Checkable, so the button's checked state is the paused state; its toggled signal drives
    // SetPaused.
    pause_->setCheckable(true);
    auto* clear = new QPushButton(Text(kClearId), this);
    auto* copy = new QPushButton(Text(kCopyId), this);
    auto* save = new QPushButton(Text(kSaveId), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pause_);
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch(1);
    table_ = new QTableWidget(0, str::kTrafficStatsColumnCount, this);
    table_->setObjectName("addressTraffic");
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headings;
    // The headings go on several lines, so that the table fits beside the frames.
    for (int column = 0; column < str::kTrafficStatsColumnCount; ++column)
        headings << Text(str::kTrafficStatsFirstColumn + column)
                        .replace(QLatin1Char(' '), QLatin1Char('\n'));
    table_->setHorizontalHeaderLabels(headings);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();

    auto* frames = new QWidget(this);
    auto* framesLayout = new QVBoxLayout(frames);
    framesLayout->setContentsMargins(0, 0, 0, 0);
    framesLayout->addWidget(list_, 1);
    framesLayout->addWidget(detail_);
    auto* addresses = new QWidget(this);
    auto* addressesLayout = new QVBoxLayout(addresses);
    addressesLayout->setContentsMargins(0, 0, 0, 0);
    addressesLayout->addWidget(new QLabel(Text(str::kTrafficStatsTitle), addresses));
    addressesLayout->addWidget(table_, 1);
    addressesLayout->addWidget(note_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(frames);
    splitter->addWidget(addresses);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1500, 460);
    splitter->setSizes({720, 780});

    // The list follows the newest line until the user scrolls away from the end, and again once
    // they scroll back to it.
    QScrollBar* bar = list_->verticalScrollBar();
    // actionTriggered comes only from user actions, with sliderPosition already where the action
    // takes it. Refresh's own setValue does not fire it, so following_ changes only through the
    // user.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar](int) { following_ = bar->sliderPosition() >= bar->maximum(); });

    connect(pause_, &QPushButton::toggled, this, [this](bool on) { SetPaused(on); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start(kRefreshMs);

    comm_.SetTrafficListener(&capture_);
}

CTrafficWindow::~CTrafficWindow() {
    // Detaches only while comm_ still points at this capture, so a listener set after this window
    // opened stays in place.
    if (comm_.GetTrafficListener() == &capture_)
        comm_.SetTrafficListener(nullptr);
}

void CTrafficWindow::Refresh() {
    // The lines come in on the line's thread: the ring is read through the capture's lock.
    if (capture_.NextSequence() == shownNext_)
        return;
    // Runs only past the early return, so the table is updated only on ticks that brought new
    // lines.
    ShowAddresses();
    const std::vector<std::string> lines = capture_.LinesFrom(shownNext_, shownNext_);
    QString text;
    for (const auto& line : lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromStdString(line);
    }
    // The whole batch goes in as one append, one update per tick; each joined line becomes its own
    // block.
    list_->appendPlainText(text);
    // Scrolled only while following_, so a user reading older lines is not pulled down.
    if (following_)
        list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
}

void CTrafficWindow::ShowAddresses() {
    const std::vector<AddressTraffic> rows = capture_.Addresses();
    // Rows beyond the addresses are dropped and missing ones added; the items of existing rows are
    // reused below.
    table_->setRowCount(static_cast<int>(rows.size()));
    int suggestion = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const AddressTraffic& a = rows[static_cast<std::size_t>(row)];
        const std::string cells[str::kTrafficStatsColumnCount] = {
            std::to_string(a.address),
            std::to_string(a.transactions),
            std::to_string(a.answers),
            std::to_string(a.timeouts),
            std::to_string(a.checksumErrors),
            std::to_string(a.exceptionReplies),
            std::to_string(a.otherErrors),
            ResponseMsText(a.minMicros),
            ResponseMsText(a.medianMicros),
            ResponseMsText(a.p95Micros),
            ResponseMsText(a.maxMicros),
            a.suggestedAdditionalMs > 0 ? std::to_string(a.suggestedAdditionalMs) : std::string()};
        for (int column = 0; column < str::kTrafficStatsColumnCount; ++column) {
            QTableWidgetItem* item = table_->item(row, column);
            // Items are made only for new cells. Later ticks only change their text, and only when
            // it differs, so unchanged cells raise no update.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(row, column, item);
            }
            const QString text = QString::fromStdString(cells[column]);
            if (item->text() != text)
                item->setText(text);
        }
        // The note gives the largest suggestion of all rows: rows suggesting 20 and 50 ms give a
        // note with 50.
        suggestion = std::max(suggestion, a.suggestedAdditionalMs);
    }
    note_->setVisible(suggestion > 0);
    if (suggestion > 0)
        note_->setText(QString::fromStdString(
            FillArguments(LoadString(kTimeoutNoteId), {std::to_string(suggestion)})));
}

void CTrafficWindow::ShowDetail() {
    // The whole block under the cursor, which is one traffic line, since the lines go in separated
    // by line breaks.
    const QString line = list_->textCursor().block().text();
    if (detail_->toPlainText() != line)
        detail_->setPlainText(line);
}

void CTrafficWindow::SetPaused(bool paused) {
    // Refreshes before the capture pauses, so the lines captured up to the pause are in the list.
    Refresh();
    capture_.SetPaused(paused);
    pause_->setText(Text(paused ? kContinueId : kPauseId));
    // When called from the button's toggled signal, the state already matches. When called from
    // code, setChecked toggles the button, which runs SetPaused once more with the same value and
    // then stops here.
    if (pause_->isChecked() != paused)
        pause_->setChecked(paused);
}

void CTrafficWindow::OnClear() {
    capture_.Clear();
    // Called directly, because Refresh returns early when no line has arrived and would leave the
    // old counts in the table.
    ShowAddresses();
    list_->clear();
    detail_->clear();
    // The next line to show becomes what the capture numbers next, so lines from before the clear
    // are not fetched again.
    shownNext_ = capture_.NextSequence();
}

void CTrafficWindow::OnCopy() {
    Refresh();
    const QString selected = list_->textCursor().selectedText();
    // A selection spanning lines holds paragraph separators instead of line breaks.
    const QString text = selected.isEmpty()
                             ? list_->toPlainText()
                             : QString(selected).replace(QChar::ParagraphSeparator, '\n');
    QGuiApplication::clipboard()->setText(text);
}

void CTrafficWindow::OnSave() {
    Refresh();
    FileChoice choice;
    choice.save = true;
    choice.filter = LoadString(kSaveFilterId) + "|*.txt";
    choice.defaultExtension = "txt";
    std::string path;
    if (!comm_.GetPrompter().ChooseFile(ToOwnerHandle(this), choice, path))
        return;
    std::vector<std::string> lines;
    // Writes what the list holds, oldest first: at most kTrafficLineLimit lines, and nothing from
    // before a clear.
    for (const QString& line : Lines())
        lines.push_back(line.toStdString());
    if (!SaveTrafficLines(path, lines)) {
        comm_.GetPrompter().ShowError(ToOwnerHandle(this),
                                      FillArguments(LoadString(kSaveFailedId), {path}),
                                      PromptCaption::AppTitle);
    }
}

QStringList CTrafficWindow::Lines() const {
    const QString text = list_->toPlainText();
    // An empty list gives no lines, rather than the single empty string that split would give.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

} // namespace pondix
