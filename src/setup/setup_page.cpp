/*
 * Builds and runs one set-up property page from its page definition: label, value, unit and button
 * rows in one or two columns, optional group boxes, and on a calibration page a live group on the
 * right. The constructor only lays out widgets; OnInitDialog and OnSetActive fill them, and a
 * single timer then drives whichever refresh the page has: show-mode reads of set-up groups
 * through requests_, live calibration ticks in edit mode, or diagnostics reads. Each read's
 * completion stores what it found, recomputes view_ from the model through UpdatePage and restarts
 * the timer. In file mode nothing is read: rows that need the instrument are greyed with a note.
 * OnButton opens the entry dialog that a row's entry kind calls for.
 */
#include "setup/setup_page.h"

#include "comm/serial_comm.h"
#include "instrument/commands.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/analog_outp_adjust_dialog.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/miv_batch_activity_dialog.h"
#include "setup/setup_row_view.h"
#include "setup/setup_session.h"
#include "setup/setup_sheet.h"
#include "setup/shunt_calib_input_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace pondix {
namespace {
// Whether a row's entry needs the instrument itself: it measures, forces, adjusts or commands.
bool NeedsInstrument(RowEntry entry) {
    // Tells rows that only edit stored values, and so still work on a set-up file, from rows that
    // measure or command the instrument.
    switch (entry) {
    case RowEntry::CalibrationPoint:
    case RowEntry::SetZero:
    case RowEntry::TestSwitch:
    case RowEntry::TestNumber:
    case RowEntry::ShuntSignal:
    case RowEntry::AnalogueAdjust:
        return true;
    case RowEntry::None:
    case RowEntry::Choice:
    case RowEntry::Number:
    case RowEntry::Code:
    case RowEntry::BatchActivity:
        return false;
    }
    // An entry value outside the listed ones counts as needing the instrument, so file mode greys
    // it and OnButton ignores it.
    return true;
}

// The width the label needs for the text.
int TextWidth(QLabel& label, const std::string& text) {
    // Measures by setting the text for a moment and reading the size hint, then puts the old text
    // back, so the label looks unchanged afterwards.
    const QString before = label.text();
    label.setText(QString::fromStdString(text));
    const int width = label.sizeHint().width();
    label.setText(before);
    return width;
}
} // namespace

CSetUpPropPage::CSetUpPropPage(CSetUpPropSheet& sheet, const SetUpPageDef& page, QWidget* parent)
    : CPropertyPage(parent), sheet_(sheet), page_(page), timer_(new QTimer(this)),
      requests_(sheet.Comm()) {
    setObjectName(QString::fromLatin1(page.className));
    connect(timer_, &QTimer::timeout, this, &CSetUpPropPage::OnTimer);

    // A calibration page has two halves: the set-up on the left, the calibration rows with the
    // live values above them on the right. Other pages may be split in two columns too.
    const std::size_t split = page.calibration != nullptr ? page.calibration->firstRow
                              : page.secondColumn != 0    ? page.secondColumn
                                                          : page.rows.size();
    // split is the first row of the right column. For example, a calibration firstRow of 6 puts
    // rows 0 to 5 left and 6 onward right; with neither calibration nor secondColumn, split is the
    // row count and the right grid stays empty.
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    // The box being filled: a box opens at its firstRow, and its rows go into its own grid up to
    // boxEnd.
    QGridLayout* boxGrid = nullptr;
    std::size_t boxEnd = 0;
    // The label column of each grid is as wide as the widest label any of its rows can show, so
    // that neither the labels set when the page is first shown nor a change of calibration
    // method moves the values.
    std::map<QGridLayout*, int> labelWidths;
    const std::vector<std::vector<std::string>> labelTexts = PossibleLabels(sheet.Model(), page);
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const PageRow& row = page.rows[i];
        QGridLayout* column = i < split ? left : right;
        for (const PageBox& box : page.boxes) {
            if (box.firstRow != i)
                continue;
            auto* frame = new QGroupBox(QString::fromLatin1(box.title), this);
            boxGrid = new QGridLayout(frame);
            SetUpRowColumns(*this, *boxGrid);
            column->addWidget(frame, column->rowCount(), 0, 1, 4);
            boxEnd = box.firstRow + box.rowCount;
        }
        // Rows past the box's end go back into the column's own grid.
        if (i >= boxEnd)
            boxGrid = nullptr;
        QGridLayout* grid = boxGrid != nullptr ? boxGrid : column;
        const SetUpRowControls controls =
            AddSetUpRow(*this, *grid, row.labelId, row.valueId, row.unitId, row.buttonId);
        if (controls.button != nullptr)
            connect(controls.button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
        rows_.push_back(controls);
        // A grid seen for the first time starts at width 0; box grids get their own width, apart
        // from their column's.
        int& labelWidth = labelWidths[grid];
        for (const std::string& text : labelTexts[i])
            labelWidth = std::max(labelWidth, TextWidth(*controls.label, text));
        // The right grid is still empty when the last left row is placed, so the live group takes
        // its rows 0 and 1 and the calibration rows follow below it.
        if (page.calibration != nullptr && i + 1 == split) {
            // The live group heads the right half.
            const auto live = [this](int id) {
                auto* field = SetControlId(new QLineEdit(this), id);
                field->setReadOnly(true);
                field->setFocusPolicy(Qt::ClickFocus);
                return field;
            };
            liveGross_ = live(ctl::kLiveGross);
            liveSignal_ = live(ctl::kLiveSignal);
            // Placeholder text until ShowLive gives the first real signal.
            liveSignal_->setText(QStringLiteral("X.XXXXX"));
            // The live values stand in the value column of the rows below them.
            const auto liveLabel = [this](const char* text) {
                auto* label = new QLabel(QString::fromLatin1(text), this);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                return label;
            };
            right->addWidget(liveLabel("Current grossweight:"), 0, 0);
            right->addWidget(liveGross_, 0, 1);
            right->addWidget(liveLabel("(Input signal:"), 1, 0);
            right->addWidget(liveSignal_, 1, 1);
            right->addWidget(new QLabel(QStringLiteral("mV/V)"), this), 1, 2);
            if (page.calibration->infoControlId != 0) {
                // Room for the information text from the start: its lines come and go.
                info_ = SetControlId(new QLabel(this), page.calibration->infoControlId);
                info_->setText(QString::fromStdString(LoadString(page.calibration->infoTextId)));
                // The minimum size comes from the full text, taken before clearing, so later texts
                // from UpdatePage fit without moving the layout.
                info_->setMinimumSize(info_->sizeHint());
                info_->clear();
                left->addWidget(info_, left->rowCount(), 0, 1, 4);
            }
        }
    }
    // Applied only once every row is placed, because the widest label of a grid is known only
    // then.
    for (const auto& [grid, width] : labelWidths)
        grid->setColumnMinimumWidth(0, width);
    auto* halves = new QHBoxLayout;
    for (QGridLayout* grid : {left, right}) {
        SetUpRowColumns(*this, *grid);
        auto* column = new QVBoxLayout;
        column->addLayout(grid);
        column->addStretch();
        halves->addLayout(column);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(halves);
    // The note exists only in file mode; ShowInstrumentOnlyRows, which fills it, is called only
    // when fileMode_ is set.
    if (sheet.FileMode()) {
        fileNote_ = SetControlId(new QLabel(this), ctl::kNeedsInstrumentNote);
        fileNote_->setWordWrap(true);
        fileNote_->hide();
        layout->addWidget(fileNote_);
    }
}

// Run once, from the first OnSetActive; it takes the sheet's edit and file modes and fills the
// page from the model without a read or dashes.
void CSetUpPropPage::OnInitDialog() {
    created_ = true;
    editMode_ = sheet_.EditMode();
    fileMode_ = sheet_.FileMode();
    SetLabels();
    UpdatePage(false, false);
}

void CSetUpPropPage::SetLabels() {
    const std::vector<std::string> labels = PageLabels(sheet_.Model(), page_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].label->setText(QString::fromStdString(labels[i]));
}

// Picks one refresh path by page kind, in order: file, diagnostics, own refresh, edit mode, show
// mode. Only the show-mode path tests the line before starting its timer.
void CSetUpPropPage::OnSetActive() {
    if (!created_)
        OnInitDialog();
    if (fileMode_) {
        // The file's model is all there is: nothing to read, nothing live.
        if (page_.readsTexts || page_.specials)
            SetLabels();
        UpdatePage(false, false);
        return;
    }
    if (page_.diagnostics != nullptr) {
        // Before the first diagnostics read, the last row's unit shows the analogue output's unit
        // from the model.
        if (rows_.back().unit != nullptr)
            rows_.back().unit->setText(QString::fromStdString(
                DiagnosticsAnalogueUnit(sheet_.Model(), *page_.diagnostics)));
        RefreshDiagnostics();
        return;
    }
    // A page with its own refresh starts no read and no timer here.
    if (page_.ownRefresh)
        return;
    CSetUpModel& model = sheet_.Model();
    // The texts are read before SetLabels, so the labels use the fresh texts; a failed read has
    // already been reported by the model, and the page goes on with what it holds.
    if (page_.readsTexts) {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        model.ReadSetup(true, true, ToOwnerHandle(this));
    }
    if (page_.readsTexts || page_.specials)
        SetLabels();
    // In edit mode the line is not tested; only a calibration page starts a timer, for live ticks.
    if (editMode_) {
        UpdatePage(false, false);
        if (page_.calibration != nullptr)
            timer_->start(kCalibrationLiveMs);
        return;
    }
    // In show mode the live fields only ever show dashes, since live values are read only in edit
    // mode.
    if (page_.calibration != nullptr)
        ShowLive({kSetUpDashes, kSetUpDashes});
    bool lineOk = false;
    {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        // A failed line test fills the page with dashes. The timer starts either way, so the next
        // tick tries the line again.
        lineOk = TestSetUpLine(sheet_.Comm(), model.GetAddress(), ToOwnerHandle(this));
    }
    UpdatePage(false, !lineOk);
    timer_->start(sheet_.Scheme().showRefreshMs);
}

// Stops the timer and drops pending requests before leaving. A diagnostics page on the instrument
// also ends forcing there. It always returns true, so the page never refuses to be left.
bool CSetUpPropPage::OnKillActive() {
    StopRefresh();
    if (page_.diagnostics != nullptr && !fileMode_)
        EndForcing(sheet_.Comm(), sheet_.Model().GetAddress(), ToOwnerHandle(this));
    return true;
}

// A page counts as refreshing while a request is still on its way, even with the timer stopped.
bool CSetUpPropPage::IsRefreshing() const {
    return timer_->isActive() || requests_.Pending() > 0;
}

int CSetUpPropPage::RefreshInterval() const {
    return IsRefreshing() ? timer_->interval() : 0;
}

void CSetUpPropPage::StopRefresh() {
    timer_->stop();
    requests_.Drop();
}

// The timer is stopped first, so only one refresh runs at a time. Each path restarts it from its
// own completion.
void CSetUpPropPage::OnTimer() {
    timer_->stop();
    if (requests_.Pending() > 0)
        return; // the read on its way starts the timer again
    if (page_.diagnostics != nullptr) {
        RefreshDiagnostics();
        return;
    }
    if (page_.calibration != nullptr) {
        if (editMode_) {
            LiveTick();
            return;
        }
        ShowLive({kSetUpDashes, kSetUpDashes});
    }
    CSetUpModel& model = sheet_.Model();
    const int interval = sheet_.Scheme().showRefreshMs;
    // The default groups are normal, batch, special and strings, without special texts. With a
    // group cycle, NextShowStep picks this tick's groups; none means this tick reads nothing and
    // waits one more interval.
    std::optional<SetUpGroups> groups = SetUpGroups{};
    if (sheet_.Scheme().groupCycle)
        groups = NextShowStep(model, cycleStep_);
    if (!groups) {
        timer_->start(interval);
        return;
    }
    // A calibration page that keeps the points not stored yet reads them behind a good read.
    std::function<std::optional<int>(CSerialComm&)> readStatus;
    // The status read is passed along only when the calibration names a status register; otherwise
    // readStatus stays empty.
    if (page_.calibration != nullptr && page_.calibration->statusRegister != 0) {
        readStatus = [address = model.GetAddress(), reg = page_.calibration->statusRegister](
                         CSerialComm& comm) { return ReadCalibrationStatus(comm, address, reg); };
    }
    RequestSetUpRead(requests_, model, *groups, ToOwnerHandle(this), std::move(readStatus),
                     [this, interval](bool ok, std::optional<int> status) {
                         if (status)
                             calibrationStatus_ = *status;
                         UpdatePage(false, !ok);
                         timer_->start(interval);
                     });
}

// One edit-mode tick of a calibration page: the live values, the resistor, the points not stored.
// The reads and the resistor's command go to the line together, from the guard as it stood.
void CSetUpPropPage::LiveTick() {
    // The request works on a copy of resistor_; the completion adopts the ticked copy, so
    // resistor_ changes only there. The shunt-off command is sent only when the definition
    // switches the resistor off and the guard's tick says so. The status is read only behind a
    // good live read.
    const CalibrationDef& def = *page_.calibration;
    struct Live {
        CalibrationLive live;
        ResistorGuard resistor;
        std::optional<int> status;
    };
    requests_.Request<Live>(
        [address = sheet_.Model().GetAddress(), owner = ToOwnerHandle(this), resistor = resistor_,
         switchesOff = def.switchesResistorOff,
         statusRegister = def.statusRegister](CSerialComm& comm) {
            Live result{ReadCalibrationLive(comm, address), resistor, std::nullopt};
            if (switchesOff && result.resistor.Tick(result.live))
                (void)SendCommand(comm, address, cmd::kShuntOff, false, "", "", owner);
            if (result.live.ok && statusRegister != 0)
                result.status = ReadCalibrationStatus(comm, address, statusRegister);
            return result;
        },
        [this](Live result) {
            const CalibrationDef& calibration = *page_.calibration;
            resistor_ = result.resistor;
            const bool before = liveOk_;
            const int statusBefore = calibrationStatus_;
            liveOk_ = result.live.ok;
            if (result.status)
                calibrationStatus_ = *result.status;
            ShowLive(result.live);
            // The layout follows what the live reads found.
            if (calibration.pointCountSlot >= 0 &&
                (before != liveOk_ || statusBefore != calibrationStatus_))
                UpdatePage(false, false);
            timer_->start(kCalibrationLiveMs);
        });
}

// The sheet's context with this page's live state and calibration status laid over it;
// ComputePageView decides visibility and labels from it.
PageContext CSetUpPropPage::Context() const {
    PageContext context = sheet_.Context();
    context.liveOk = liveOk_;
    context.calibrationStatus = calibrationStatus_;
    return context;
}

// The gross text is kept so UpdatePage can put it into rows that show the live weight. The loop
// stops at the shorter of rows_ and view_.rows.
void CSetUpPropPage::ShowLive(const CalibrationLive& live) {
    grossText_ = QString::fromStdString(live.gross);
    liveGross_->setText(grossText_);
    liveSignal_->setText(QString::fromStdString(live.signal));
    for (std::size_t i = 0; i < rows_.size() && i < view_.rows.size(); ++i) {
        if (view_.rows[i].liveWeight)
            rows_[i].value->setText(grossText_);
    }
}

// The reading is kept in diagnostics_ so a test switch's entry can start from the relay's state.
// The timer restarts only from the completion, so OnSetActive's first call starts the cycle.
void CSetUpPropPage::RefreshDiagnostics() {
    requests_.Request<DiagnosticsReading>(
        [address = sheet_.Model().GetAddress()](CSerialComm& comm) {
            return ReadDiagnostics(comm, address);
        },
        [this](DiagnosticsReading reading) {
            diagnostics_ = reading;
            const int decimals = sheet_.Model().GetDecimals(page_.diagnostics->fixedOutputSlot);
            const auto texts = DiagnosticsTexts(diagnostics_, decimals);
            for (std::size_t i = 0; i < rows_.size() && i < texts.size(); ++i)
                rows_[i].value->setText(QString::fromStdString(texts[i]));
            timer_->start(kDiagnosticsRefreshMs);
        });
}

// With reread, the page's reread group is fetched first; its result is ignored, and the view is
// built from whatever the model then holds.
void CSetUpPropPage::UpdatePage(bool reread, bool dashes) {
    CSetUpModel& model = sheet_.Model();
    if (reread) {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        (void)ReadPageGroup(model, page_.reread, ToOwnerHandle(this));
    }
    view_ = ComputePageView(model, page_, Context(), dashes);
    const PageView& view = view_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const SetUpRowControls& controls = rows_[i];
        const RowView& shown = view.rows[i];
        controls.label->setVisible(shown.visible);
        controls.value->setVisible(shown.visible);
        if (controls.unit != nullptr)
            controls.unit->setVisible(shown.visible);
        if (page_.calibration != nullptr && i >= page_.calibration->firstRow)
            controls.label->setText(QString::fromStdString(shown.label));
        controls.value->setText(
            shown.liveWeight && !view.dashes ? grossText_ : QString::fromStdString(shown.value));
        // With dashes, units and enabled states keep what the last good view gave them; only
        // visibility, values and calibration labels change.
        if (!view.dashes) {
            if (controls.unit != nullptr) {
                controls.unit->setText(QString::fromStdString(shown.unit));
                controls.unit->setEnabled(shown.enabled);
            }
            controls.label->setEnabled(shown.enabled);
            controls.value->setEnabled(shown.enabled);
        }
        if (controls.button != nullptr) {
            // A batching activity is offered in show mode too.
            const bool offered = editMode_ || shown.entry == RowEntry::BatchActivity;
            controls.button->setVisible(shown.visible && shown.buttonShown && offered);
            // A row without an entry never gets an enabled button, whatever the view says.
            if (!view.dashes)
                controls.button->setEnabled(shown.enabled && shown.buttonEnabled &&
                                            shown.entry != RowEntry::None);
        }
    }
    if (info_ != nullptr)
        info_->setText(QString::fromStdString(view.info));
    // In file mode this comes last, so the greying overrides the enabled states just set.
    if (fileMode_)
        ShowInstrumentOnlyRows();
}

// On a diagnostics page every visible row needs the instrument. Elsewhere only rows whose entry
// needs it or that show the live weight do. The note is shown when any row, or the live group, is
// affected.
void CSetUpPropPage::ShowInstrumentOnlyRows() {
    const bool diagnostics = page_.diagnostics != nullptr;
    const QString onSite = QString::fromStdString(LoadString(str::kNeedsInstrumentNote));
    const QString onlyLive = QString::fromStdString(LoadString(str::kLiveNeedsInstrument));
    bool any = false;
    for (std::size_t i = 0; i < rows_.size() && i < view_.rows.size(); ++i) {
        const RowView& shown = view_.rows[i];
        const bool needs = diagnostics || NeedsInstrument(shown.entry) || shown.liveWeight;
        // A row that no longer needs the instrument got its enabled state back from the UpdatePage
        // that ran just before, so only its tooltip must be cleared.
        if (!needs || !shown.visible) {
            // A calibration row follows the method: what it needed before it may not now.
            if (rows_[i].button != nullptr)
                rows_[i].button->setToolTip({});
            continue;
        }
        any = true;
        // The row's stored value stays readable; its ">>" is grey. A live value has no stored
        // value to show.
        const SetUpRowControls& controls = rows_[i];
        if (diagnostics)
            controls.value->clear();
        else if (shown.liveWeight)
            controls.value->setText(onlyLive);
        // Outside diagnostics only the button is greyed; null slots, and a row without a button or
        // unit, are skipped below.
        const std::array<QWidget*, 4> greyed = {
            controls.button, diagnostics ? controls.label : nullptr,
            diagnostics ? controls.value : nullptr, diagnostics ? controls.unit : nullptr};
        for (QWidget* control : greyed) {
            if (control == nullptr)
                continue;
            control->setEnabled(false);
            control->setToolTip(onSite);
        }
    }
    if (liveGross_ != nullptr) {
        for (QLineEdit* live : {liveGross_, liveSignal_}) {
            live->setText(onlyLive);
            live->setEnabled(false);
        }
        any = true;
    }
    fileNote_->setText(QString::fromStdString(
        LoadString(diagnostics ? str::kDiagnosticsNeedInstrument : str::kNeedsInstrumentNote)));
    fileNote_->setVisible(any);
}

// Instrument entries do nothing in file mode. Test rows use the row's test register; every other
// entry needs a slot, and its register comes from the model, so a special slot goes to wherever
// the instrument put it.
void CSetUpPropPage::OnButton(std::size_t index) {
    if (index >= view_.rows.size())
        return;
    const PageRow& row = page_.rows[index];
    const RowView& shown = view_.rows[index];
    if (fileMode_ && NeedsInstrument(shown.entry))
        return;
    CSetUpModel& model = sheet_.Model();
    CSerialComm& comm = sheet_.Comm();
    const int address = model.GetAddress();
    const bool test = shown.entry == RowEntry::TestSwitch || shown.entry == RowEntry::TestNumber;
    if (!test && shown.slot < 0)
        return;
    const SlotKey key = shown.Key();
    const int reg = test ? row.testRegister : model.GetSlotRegister(key);
    const std::string label =
        row.fixedLabelId != 0 ? LoadString(row.fixedLabelId) : model.GetLabel(key);
    // Only measured entries (calibration point, set zero) get this timeout; the others pass 0.
    const int calibrationTimeoutMs =
        page_.calibration != nullptr ? page_.calibration->entryTimeoutMs : kCalibrationWaitMs;
    // Stays Rejected for entries that return early, so the update after the switch runs only for
    // an accepted dialog.
    int result = QDialog::Rejected;
    switch (shown.entry) {
    case RowEntry::Choice: {
        CChoiceSetUp choice(comm, this);
        choice.Init(address, reg, label, model.GetChoiceFirst(key), model.GetChoiceLast(key),
                    ChoiceIndex(model.GetValue(key)),
                    row.warningId != 0 ? LoadString(row.warningId) : std::string());
        // In file mode the dialog is handed the model; the same holds for the number entry below.
        if (fileMode_)
            choice.WriteIntoFile(model);
        result = choice.exec();
        break;
    }
    case RowEntry::Number:
    case RowEntry::Code:
    case RowEntry::CalibrationPoint:
    case RowEntry::SetZero: {
        std::string initial = model.GetValueText(key);
        // Set zero starts from a fixed text, not the stored value.
        if (shown.entry == RowEntry::SetZero)
            initial = kSetZeroInitialText;
        else if (shown.entry == RowEntry::Code)
            initial.clear(); // a code is never shown, not even in its entry
        const bool measured =
            shown.entry == RowEntry::CalibrationPoint || shown.entry == RowEntry::SetZero;
        CFloatValueToInstr number(comm, this);
        number.Init(address, reg, label, initial, measured ? calibrationTimeoutMs : 0);
        if (fileMode_)
            number.WriteIntoFile(model);
        result = number.exec();
        break;
    }
    case RowEntry::ShuntSignal: {
        // The entry polls the instrument itself: the live values pause meanwhile.
        const bool live = IsRefreshing();
        // Stopped before the dialog polls. The timer restarts at the live interval only if the
        // page was refreshing before.
        StopRefresh();
        CShuntCalibInput shunt(comm, this);
        shunt.Init(address, reg, label, model.GetValueText(key), 0);
        if (shunt.exec() == QDialog::Accepted)
            UpdatePage(true, false);
        if (live)
            timer_->start(kCalibrationLiveMs);
        return;
    }
    case RowEntry::AnalogueAdjust: {
        CAnalogOutpAdjust adjust(comm, this);
        // Takes the slot's stored value, truncated to an integer, as the adjustment's start.
        adjust.Init(address, reg, row.testRegister, label,
                    TruncatedInteger(model.GetValue(shown.slot)));
        result = adjust.DoModal();
        break;
    }
    case RowEntry::TestSwitch: {
        // The test outputs are not set-up: the Diagnostics timer shows what became of them.
        CChoiceSetUp choice(comm, this);
        // The relay's state in the last diagnostics reading picks the initial choice.
        choice.Init(address, reg, label, str::kTestOff, str::kTestOn,
                    TestRelayIndex(diagnostics_, reg), std::string());
        (void)choice.exec();
        return;
    }
    case RowEntry::TestNumber: {
        CFloatValueToInstr number(comm, this);
        // Starts from the text the value field shows now, the last diagnostics text.
        number.Init(address, reg, label, rows_[index].value->text().toStdString(), 0);
        (void)number.exec();
        return;
    }
    case RowEntry::BatchActivity: {
        // The activity whose type the row shows. The dialog reads what it shows itself: the
        // page's show-mode reads pause meanwhile.
        const int length = model.GetActivityLength();
        if (length <= 0)
            return;
        // Activities count from 1. For example, first activity slot 10 and length 8 put slot 27 in
        // (27 − 10) / 8 + 1 = activity 3.
        const int activity = (shown.slot - model.GetFirstActivitySlot()) / length + 1;
        const bool refreshing = IsRefreshing();
        StopRefresh();
        // The dialog gets the model and the page's edit mode. Afterwards the page shows the model
        // without a read, and the show-mode timer restarts only if it ran before.
        CMivSetUpBatchActivityDialog dialog(comm, model, activity, editMode_, this);
        if (fileMode_)
            dialog.EditFile();
        dialog.exec();
        UpdatePage(false, false);
        if (refreshing)
            timer_->start(sheet_.Scheme().showRefreshMs);
        return;
    }
    case RowEntry::None:
        return;
    }
    // On a file the model holds the entry already.
    if (result == QDialog::Accepted)
        UpdatePage(!fileMode_, false);
}

} // namespace pondix
