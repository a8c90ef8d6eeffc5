/*
 * A modal dialog runs the test-weight check on one scale over the serial link and saves the record
 * as CSV or as a PDF certificate. The constructor reads the instrument's identity into record_ and
 * builds the set-up fields, live panel, results table and buttons. StartRun makes a fresh
 * CTestWeightCheck from the entries and starts a single-shot timer. The timer drives Poll, whose
 * answer feeds OnSample and re-arms the timer while Running holds. NextStep ends the run after its
 * last step, and ShowStep and ShowResults keep buttons, instruction and table matched to check_
 * and record_.
 */
#include "calibration/test_weight_check_dialog.h"

#include "calibration/check_instrument.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "platform/local_time.h"
#include "platform/qt_html_pdf.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace pondix {

namespace {

// The timer is re-armed only after each answer has been handled. This is therefore a pause between
// an answer and the next request, not a fixed polling rate.
constexpr int kCheckPollMs = 200;
constexpr int kCheckBlockCount = 17;

// Looks up a string by its identifier and converts it for Qt.
QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

std::string DivisionText(double division) {
    char text[32];
    // %g drops trailing zeros: a division of 0.05 shows as 0.05, and 1.0 shows as 1.
    std::snprintf(text, sizeof text, "%g", division);
    return text;
}

// The loads as entered: numbers above 0 separated by blanks (or commas); empty when refused.
std::vector<double> ParseLoads(const std::string& text) {
    std::vector<double> loads;
    std::size_t at = 0;
    while (at < text.size()) {
        // Blanks, commas, semicolons and tabs all separate tokens, and runs of them count as one
        // separator.
        const std::size_t start = text.find_first_not_of(" ,;\t", at);
        if (start == std::string::npos)
            break;
        std::size_t end = text.find_first_of(" ,;\t", start);
        if (end == std::string::npos)
            end = text.size();
        double value = 0.0;
        // from_chars must consume the whole token. So "1e3" is taken as 1000, while "10kg" and
        // "+5" refuse the whole text, as do 0, negative values and infinities.
        const auto result = std::from_chars(text.data() + start, text.data() + end, value);
        if (result.ec != std::errc() || result.ptr != text.data() + end || !(value > 0.0) ||
            !std::isfinite(value))
            return {};
        loads.push_back(value);
        at = end;
    }
    // More than kMaxCheckLoads values also refuses the text, so the result is either all the loads
    // or none.
    if (loads.size() > static_cast<std::size_t>(kMaxCheckLoads))
        return {};
    return loads;
}

// The rows of both runs: run, step, nominal, reading, error, error in divisions, verdict, note.
std::vector<std::vector<std::string>> ResultRows(const CheckRecord& record) {
    // The same texts as the CSV lines, without the unit and tolerance columns, so each row fits
    // the dialog's eight-column table.
    std::vector<std::vector<std::string>> rows;
    const std::pair<CheckRunKind, const std::vector<CheckReading>*> runs[] = {
        {CheckRunKind::AsFound, &record.asFound}, {CheckRunKind::AsLeft, &record.asLeft}};
    for (const auto& [kind, run] : runs) {
        for (std::size_t i = 0; i < run->size(); ++i) {
            const CheckReadingTexts t = TextsOf((*run)[i], record.tolerance);
            rows.push_back({RunName(kind), std::to_string(i + 1), t.nominal, t.reading, t.error,
                            t.errorDivisions, t.verdict, t.note});
        }
    }
    return rows;
}

std::string ToleranceText(const CheckRecord& record) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", record.tolerance.value);
    // Unlike the CSV, the value is shown with %g, and the word for divisions comes from the string
    // table, as in 2 divisions or 0.5 kg.
    return std::string(value) + " " +
           (record.tolerance.inDivisions ? LoadString(str::kCheckDivisions) : record.unit);
}

QString Escaped(const std::string& text) {
    // Every text placed in the certificate is escaped, so characters such as < or & in a serial
    // number or remark show as text.
    return QString::fromStdString(text).toHtmlEscaped();
}

// One run as a table of the certificate, with its verdict under it.
QString RunHtml(const CheckRecord& record, CheckRunKind kind,
                const std::vector<CheckReading>& run) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(Escaped(RunName(kind)));
    // A run with no readings shows only its heading and a not-run note, with no table or verdict.
    if (run.empty())
        return html + QStringLiteral("<p>%1</p>").arg(Text(str::kCheckRunNotRun).toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    for (const int heading :
         {str::kCheckStepHeading, str::kCheckNominalHeading, str::kCheckReadingHeading,
          str::kCheckErrorHeading, str::kCheckErrorDivisionsHeading, str::kCheckVerdictHeading,
          str::kCheckNoteHeading})
        html += QStringLiteral("<th>%1</th>").arg(Text(heading).toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (std::size_t i = 0; i < run.size(); ++i) {
        const CheckReadingTexts t = TextsOf(run[i], record.tolerance);
        html += QStringLiteral("<tr>");
        for (const std::string& cell : {std::to_string(i + 1), t.nominal, t.reading, t.error,
                                        t.errorDivisions, t.verdict, t.note})
            html += QStringLiteral("<td align=\"right\">%1</td>").arg(Escaped(cell));
        html += QStringLiteral("</tr>");
    }
    // The run's overall verdict, from RunPasses, goes in bold under the table.
    html += QStringLiteral("</table><p><b>%1</b></p>")
                .arg(Text(RunPasses(run, record.tolerance) ? str::kCheckRunPassed
                                                           : str::kCheckRunFailed)
                         .toHtmlEscaped());
    return html;
}

} // namespace

bool WriteCheckCertificate(const CheckRecord& record, const QString& path) {
    // The certificate is a caption, a two-column table of the record's fields, both runs and the
    // remarks.
    QString html = QStringLiteral("<h2>%1</h2><table cellpadding=\"2\">")
                       .arg(Text(str::kCheckCaption).toHtmlEscaped());
    const std::pair<int, std::string> fields[] = {
        {str::kCheckInstrumentLabel, record.instrumentType},
        {str::kCheckAddressLabel, std::to_string(record.address)},
        {str::kCheckSerialLabel, record.serialNumber},
        {str::kCheckProgramLabel, record.program},
        {str::kCheckUnitLabel, record.unit},
        {str::kCheckDivisionLabel, DivisionText(record.division)},
        {str::kCheckDateLabel, record.dateTime},
        {str::kCheckByLabel, record.checkedBy},
        {str::kCheckWeightsLabel, record.testWeights},
        {str::kCheckToleranceLabel, ToleranceText(record)},
    };
    for (const auto& [label, value] : fields)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(Text(label).toHtmlEscaped(), Escaped(value));
    html += QStringLiteral("</table>");
    html += RunHtml(record, CheckRunKind::AsFound, record.asFound);
    html += RunHtml(record, CheckRunKind::AsLeft, record.asLeft);
    // Remarks are escaped before newlines become <br>, so the inserted tags stay markup.
    html += QStringLiteral("<h3>%1</h3><p>%2</p>")
                .arg(Text(str::kCheckRemarksLabel).toHtmlEscaped(),
                     Escaped(record.remarks).replace(QLatin1Char('\n'), QStringLiteral("<br>")));

    // Laid out as the service report is, in the page's own resolution, so the text keeps its size.
    return WriteHtmlAsPdf(html.toStdString(), path.toStdString());
}

CTestWeightCheckDialog::CTestWeightCheckDialog(CSerialComm& comm, int address, int typeIndex,
                                               QWidget* parent)
    : QDialog(parent), comm_(comm), requests_(comm), address_(address) {
    setWindowTitle(Text(str::kCheckCaption));
    const SetUpFamily* family = nullptr;
    // The type index passed in sets the rule first. ReadCheckInstrument then fills the record and,
    // when it gets far enough, sets the rule again from the instrument's own type.
    ScaleFamilyOf(typeIndex, rule_, family);
    ReadCheckInstrument(comm_, address_, record_, rule_);
    // ReadCheckInstrument sets the address only on its success path, so it is set here for every
    // case.
    record_.address = address;

    auto* setUp = new QFormLayout;
    loads_ = new QLineEdit(this);
    // The loads label's %1 becomes the unit read from the instrument, which is empty when the unit
    // could not be read.
    setUp->addRow(Text(str::kCheckLoadsLabel)
                      .replace(QStringLiteral("%1"), QString::fromStdString(record_.unit)),
                  loads_);
    auto* toleranceRow = new QHBoxLayout;
    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setRange(0.0, 1e6);
    tolerance_->setDecimals(3);
    tolerance_->setValue(1.0);
    // Index 0 means divisions and index 1 means the instrument's unit; StartRun relies on this
    // order.
    toleranceUnit_ = new QComboBox(this);
    toleranceUnit_->addItem(Text(str::kCheckDivisions));
    toleranceUnit_->addItem(QString::fromStdString(record_.unit));
    toleranceRow->addWidget(tolerance_);
    toleranceRow->addWidget(toleranceUnit_);
    setUp->addRow(Text(str::kCheckToleranceLabel), toleranceRow);
    auto* stableRow = new QHBoxLayout;
    stableCount_ = new QSpinBox(this);
    // The window length ranges from 2 to 50, and both stability fields start at StableRule's
    // defaults.
    stableCount_->setRange(2, 50);
    stableCount_->setValue(StableRule{}.count);
    stableSpread_ = new QDoubleSpinBox(this);
    stableSpread_->setRange(0.0, 100.0);
    stableSpread_->setDecimals(1);
    stableSpread_->setValue(StableRule{}.spreadDivisions);
    stableRow->addWidget(stableCount_);
    stableRow->addWidget(new QLabel(Text(str::kCheckStableSpreadLabel), this));
    stableRow->addWidget(stableSpread_);
    setUp->addRow(Text(str::kCheckStableCountLabel), stableRow);
    checkedBy_ = new QLineEdit(this);
    testWeights_ = new QLineEdit(this);
    remarks_ = new QPlainTextEdit(this);
    loads_->setObjectName(QStringLiteral("loads"));
    tolerance_->setObjectName(QStringLiteral("tolerance"));
    checkedBy_->setObjectName(QStringLiteral("checkedBy"));
    testWeights_->setObjectName(QStringLiteral("testWeights"));
    remarks_->setObjectName(QStringLiteral("remarks"));
    remarks_->setMaximumHeight(60);
    setUp->addRow(Text(str::kCheckByLabel), checkedBy_);
    setUp->addRow(Text(str::kCheckWeightsLabel), testWeights_);
    setUp->addRow(Text(str::kCheckRemarksLabel), remarks_);

    auto* live = new QFormLayout;
    instruction_ = new QLabel(this);
    instruction_->setWordWrap(true);
    liveValue_ = new QLineEdit(this);
    liveValue_->setReadOnly(true);
    spread_ = new QLineEdit(this);
    spread_->setReadOnly(true);
    stableMark_ = new QLabel(this);
    live->addRow(instruction_);
    live->addRow(Text(str::kCheckLiveValue), liveValue_);
    live->addRow(Text(str::kCheckSpread), spread_);
    live->addRow(QString(), stableMark_);

    runAsFound_ = new QPushButton(Text(str::kCheckRunAsFound), this);
    runAsLeft_ = new QPushButton(Text(str::kCheckRunAsLeft), this);
    byHand_ = new QPushButton(Text(str::kCheckTakeByHand), this);
    next_ = new QPushButton(Text(str::kCheckNextStep), this);
    auto* saveCsv = new QPushButton(Text(str::kCheckSaveCsv), this);
    auto* savePdf = new QPushButton(Text(str::kCheckSavePdf), this);
    auto* close = new QPushButton(tr("&Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {runAsFound_, runAsLeft_, byHand_, next_, saveCsv, savePdf})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);

    // Eight columns, matching each row that ResultRows builds.
    table_ = new QTableWidget(0, 8, this);
    QStringList headings;
    for (const int heading :
         {str::kCheckRunHeading, str::kCheckStepHeading, str::kCheckNominalHeading,
          str::kCheckReadingHeading, str::kCheckErrorHeading, str::kCheckErrorDivisionsHeading,
          str::kCheckVerdictHeading, str::kCheckNoteHeading})
        headings << Text(heading);
    table_->setHorizontalHeaderLabels(headings);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(560);

    auto* setUpBox = new QGroupBox(this);
    setUpBox->setLayout(setUp);
    auto* liveBox = new QGroupBox(this);
    liveBox->setLayout(live);
    auto* left = new QVBoxLayout;
    left->addWidget(setUpBox);
    left->addWidget(liveBox);
    left->addWidget(table_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(runAsFound_, &QPushButton::clicked, this, [this] { StartRun(CheckRunKind::AsFound); });
    connect(runAsLeft_, &QPushButton::clicked, this, [this] { StartRun(CheckRunKind::AsLeft); });
    connect(byHand_, &QPushButton::clicked, this, &CTestWeightCheckDialog::TakeByHand);
    connect(next_, &QPushButton::clicked, this, &CTestWeightCheckDialog::NextStep);
    connect(saveCsv, &QPushButton::clicked, this, [this] { ChooseAndSave(false); });
    connect(savePdf, &QPushButton::clicked, this, [this] { ChooseAndSave(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Being single-shot, the timer cannot start a new request while the previous one is
    // unanswered, because only the answer re-arms it.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CTestWeightCheckDialog::Poll);
    // With no check yet, the start buttons are enabled, the step buttons disabled and the
    // instruction empty.
    ShowStep();
    ShowResults();
}

CTestWeightCheckDialog::~CTestWeightCheckDialog() = default;

void CTestWeightCheckDialog::TakeRecordEntries() {
    record_.checkedBy = checkedBy_->text().toStdString();
    record_.testWeights = testWeights_->text().toStdString();
    record_.remarks = remarks_->toPlainText().toStdString();
}

bool CTestWeightCheckDialog::StartRun(CheckRunKind kind) {
    const OwnerHandle owner = ToOwnerHandle(this);
    // Loads are checked before the tolerance, and either error returns before record_ is touched.
    const std::vector<double> loads = ParseLoads(loads_->text().toStdString());
    if (loads.empty()) {
        comm_.GetPrompter().ShowError(owner, LoadString(str::kCheckBadLoads));
        return false;
    }
    if (!(tolerance_->value() > 0.0)) {
        comm_.GetPrompter().ShowError(owner, LoadString(str::kCheckBadTolerance));
        return false;
    }
    // The tolerance and stability rule are frozen into the record for the whole run; later edits
    // of the fields do not affect it.
    record_.tolerance = {tolerance_->value(), toleranceUnit_->currentIndex() == 0};
    record_.stableRule = {stableCount_->value(), stableSpread_->value()};
    // The date is stamped at every run start, so starting the as-left run replaces the as-found
    // run's time.
    record_.dateTime = LocalTimeText(std::time(nullptr), kCheckTimeFormat);
    kind_ = kind;
    (kind == CheckRunKind::AsFound ? record_.asFound : record_.asLeft).clear();
    check_ = std::make_unique<CTestWeightCheck>(loads, record_.stableRule);
    ShowStep();
    ShowResults();
    requests_.Drop();
    // Drop is called, then a 0 ms timeout makes the first poll happen straight away.
    timer_->start(0);
    return true;
}

void CTestWeightCheckDialog::Poll() {
    const int address = address_;
    // The address is copied into the request so that the request does not reach into the dialog;
    // the answer is handled by the second function.
    requests_.Request<LiveBlock>(
        [address](CSerialComm& comm) { return ReadLiveBlock(comm, address, kCheckBlockCount); },
        [this](LiveBlock block) {
            // The answer is classified with rule_, then fed; the timer is re-armed only while
            // Running holds.
            OnSample(CheckSampleOf(block, rule_));
            if (Running())
                timer_->start(kCheckPollMs);
        });
}

void CTestWeightCheckDialog::OnSample(const CheckSample& sample) {
    // A sample arriving when no run exists, for example after the last step, is ignored.
    if (!check_)
        return;
    // The table is rebuilt only on the poll that takes a reading.
    if (check_->Feed(sample))
        ShowResults();
    const StabilityWatch& watch = check_->Watch();
    const CheckSample* last = watch.LastValid();
    // An invalid sample shows dashes, while the spread still reflects the valid values in the
    // window.
    liveValue_->setText(sample.valid ? QString::number(sample.value, 'f', sample.decimals)
                                     : QStringLiteral("------"));
    // The spread is shown only when the window holds a valid value, because the division comes
    // from that value.
    spread_->setText(last != nullptr ? QString::number(watch.SpreadDivisions(), 'f', 1) + " " +
                                           Text(str::kCheckDivisions)
                                     : QString());
    stableMark_->setText(Text(watch.Stable() ? str::kCheckStable : str::kCheckMoving));
    ShowStep();
}

void CTestWeightCheckDialog::TakeByHand() {
    // Nothing happens once the step's reading is taken; Next step must come first.
    if (!check_ || check_->StepTaken())
        return;
    if (!check_->Watch().Stable()) {
        // When the scale is not stable, a yes/no warning must be answered Yes before the unstable
        // reading is taken.
        const PromptAnswer answer = comm_.GetPrompter().Ask(
            {ToOwnerHandle(this), LoadString(str::kCheckUnstableQuestion), PromptIcon::Warning,
             PromptButtons::YesNo, PromptCaption::AppTitle, true});
        if (answer != PromptAnswer::Yes)
            return;
    }
    if (check_->TakeByHand())
        ShowResults();
    ShowStep();
}

void CTestWeightCheckDialog::NextStep() {
    // Advancing requires the current step's reading.
    if (!check_ || !check_->StepTaken())
        return;
    check_->Next();
    // After the last step, polling stops and ShowResults copies the readings into record_. check_
    // is reset only afterwards, because ShowResults copies only while check_ exists.
    if (check_->Done()) {
        timer_->stop();
        requests_.Drop();
        ShowResults();
        check_.reset();
    }
    ShowStep();
}

// The instruction: the step's load while its reading is awaited, the next step's load once it is
// taken (the user puts it on, then presses "Next step").
void CTestWeightCheckDialog::ShowStep() {
    const bool running = check_ != nullptr;
    // The start buttons stay disabled during a run, so a run cannot be restarted midway.
    runAsFound_->setEnabled(!running);
    runAsLeft_->setEnabled(!running);
    byHand_->setEnabled(running && !check_->StepTaken());
    next_->setEnabled(running && check_->StepTaken());
    if (!running) {
        instruction_->setText(
            record_.asFound.empty() && record_.asLeft.empty() ? QString() : Text(str::kCheckDone));
        stableMark_->clear();
        return;
    }
    std::size_t step = check_->StepIndex();
    // After the reading is taken, the next step's load is announced. The index is clamped so the
    // last step, for example index 3 of 4, keeps showing itself.
    if (check_->StepTaken())
        step = std::min(step + 1, check_->StepCount() - 1);
    const CheckReading& reading = check_->Readings()[step];
    const CheckReadingTexts texts = TextsOf(reading, record_.tolerance);
    char nominal[32];
    std::snprintf(nominal, sizeof nominal, "%g", reading.nominal);
    // A nominal of 0 asks for an empty scale; any other nominal names the load with %g and the
    // unit.
    const std::string what = reading.nominal == 0.0
                                 ? LoadString(str::kCheckEmptyScale)
                                 : LoadStringWith(str::kCheckPutLoad, {nominal, record_.unit});
    // The step is numbered from 1 and shown against the step count, for example step 2 of 4.
    instruction_->setText(QString::fromStdString(LoadStringWith(
        str::kCheckStepOf, {std::to_string(step + 1), std::to_string(check_->StepCount()), what})));
}

void CTestWeightCheckDialog::ShowResults() {
    // The running check's readings are copied into the run of its kind first, so the table, CSV
    // and PDF all come from record_.
    if (check_)
        (kind_ == CheckRunKind::AsFound ? record_.asFound : record_.asLeft) = check_->Readings();
    const auto rows = ResultRows(record_);
    // All rows are rebuilt each time; setItem hands each new item to the table, which owns and
    // deletes it.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table_->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    }
}

std::vector<std::vector<std::string>> CTestWeightCheckDialog::TableTexts() const {
    std::vector<std::vector<std::string>> texts;
    for (int r = 0; r < table_->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table_->columnCount(); ++c)
            row.push_back(table_->item(r, c) ? table_->item(r, c)->text().toStdString() : "");
        texts.push_back(row);
    }
    return texts;
}

bool CTestWeightCheckDialog::SaveCsv(const std::string& path) {
    // The people fields and remarks are copied from their edits just before writing, so the file
    // has what is typed now.
    TakeRecordEntries();
    // Binary mode writes each "\n" as is, and trunc replaces an older file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Failing to open, write or flush all give the same error, naming the path.
    if (!file || !(file << CheckCsv(record_)) || !file.flush()) {
        comm_.GetPrompter().ShowError(ToOwnerHandle(this),
                                      LoadStringWith(str::kCheckNotWritten, {path}));
        return false;
    }
    return true;
}

bool CTestWeightCheckDialog::SavePdf(const std::string& path) {
    // The PDF path also takes the current entries first, then reports a failed write with the
    // path.
    TakeRecordEntries();
    if (!WriteCheckCertificate(record_, QString::fromStdString(path))) {
        comm_.GetPrompter().ShowError(ToOwnerHandle(this),
                                      LoadStringWith(str::kCheckNotWritten, {path}));
        return false;
    }
    return true;
}

void CTestWeightCheckDialog::ChooseAndSave(bool pdf) {
    FileChoice choice;
    choice.save = true;
    choice.title = LoadString(str::kCheckSaveTitle);
    // CSV saves reuse the live log's file filter.
    choice.filter = LoadString(pdf ? str::kCheckPdfFilter : str::kLiveLogFilter);
    choice.defaultExtension = pdf ? "pdf" : "csv";
    std::string path;
    // A cancelled file choice saves nothing.
    if (!comm_.GetPrompter().ChooseFile(ToOwnerHandle(this), choice, path))
        return;
    if (pdf)
        SavePdf(path);
    else
        SaveCsv(path);
}

void CTestWeightCheckDialog::done(int result) {
    // Every way of closing stops the timer and calls Drop before the dialog finishes.
    timer_->stop();
    requests_.Drop();
    QDialog::done(result);
}

void RunTestWeightCheck(CSerialComm& comm, int address, int typeIndex, QWidget* parent) {
    // The dialog is modal and lives on the stack, so it is destroyed when exec returns.
    CTestWeightCheckDialog dialog(comm, address, typeIndex, parent);
    dialog.exec();
}

} // namespace pondix
