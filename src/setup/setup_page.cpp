#include "setup/setup_page.h"

#include "comm/serial_comm.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/analog_outp_adjust_dialog.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/setup_row_view.h"
#include "setup/setup_session.h"
#include "setup/setup_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pondix {
CSetUpPropPage::CSetUpPropPage(CSetUpPropSheet& sheet, const SetUpPageDef& page, QWidget* parent)
    : CPropertyPage(parent), sheet_(sheet), page_(page), timer_(new QTimer(this)) {
    setObjectName(QString::fromLatin1(page.className));
    connect(timer_, &QTimer::timeout, this, &CSetUpPropPage::OnTimer);

    // A calibration page has two halves: the set-up on the left, the calibration rows with the
    // live values above them on the right.
    const std::size_t split =
        page.calibration != nullptr ? page.calibration->firstRow : page.rows.size();
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const PageRow& row = page.rows[i];
        QGridLayout* grid = i < split ? left : right;
        const SetUpRowControls controls =
            AddSetUpRow(*this, *grid, row.labelId, row.valueId, row.unitId, row.buttonId);
        if (controls.button != nullptr)
            connect(controls.button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
        rows_.push_back(controls);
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
            liveSignal_->setText(QStringLiteral("X.XXXXX"));
            right->addWidget(new QLabel(QStringLiteral("Current grossweight:"), this), 0, 0);
            right->addWidget(liveGross_, 0, 1);
            auto* signal = new QHBoxLayout;
            signal->addWidget(new QLabel(QStringLiteral("(Input signal:"), this));
            signal->addWidget(liveSignal_);
            signal->addWidget(new QLabel(QStringLiteral("mV/V)"), this));
            right->addLayout(signal, 1, 0, 1, 4);
        }
    }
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
}

void CSetUpPropPage::OnInitDialog() {
    created_ = true;
    editMode_ = sheet_.EditMode();
    SetLabels();
    UpdatePage(false, false);
}

void CSetUpPropPage::SetLabels() {
    const std::vector<std::string> labels = PageLabels(sheet_.Model(), page_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].label->setText(QString::fromStdString(labels[i]));
}

void CSetUpPropPage::OnSetActive() {
    if (!created_)
        OnInitDialog();
    if (page_.diagnostics != nullptr) {
        if (rows_.back().unit != nullptr)
            rows_.back().unit->setText(QString::fromStdString(
                DiagnosticsAnalogueUnit(sheet_.Model(), *page_.diagnostics)));
        RefreshDiagnostics();
        timer_->start(kDiagnosticsRefreshMs);
        return;
    }
    if (page_.ownRefresh)
        return;
    CSetUpModel& model = sheet_.Model();
    if (page_.readsTexts) {
        {
            const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
            model.ReadSetup(true, true, ToOwnerHandle(this));
        }
        SetLabels();
    }
    if (editMode_) {
        UpdatePage(false, false);
        if (page_.calibration != nullptr)
            timer_->start(kCalibrationLiveMs);
        return;
    }
    if (page_.calibration != nullptr)
        ShowLive({kSetUpDashes, kSetUpDashes});
    bool lineOk = false;
    {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        lineOk = TestSetUpLine(sheet_.Comm(), model.GetAddress(), ToOwnerHandle(this));
    }
    UpdatePage(false, !lineOk);
    timer_->start(kShowModeRefreshMs);
}

bool CSetUpPropPage::OnKillActive() {
    timer_->stop();
    if (page_.diagnostics != nullptr)
        EndForcing(sheet_.Comm(), sheet_.Model().GetAddress(), ToOwnerHandle(this));
    return true;
}

bool CSetUpPropPage::IsRefreshing() const {
    return timer_->isActive();
}

int CSetUpPropPage::RefreshInterval() const {
    return timer_->isActive() ? timer_->interval() : 0;
}

void CSetUpPropPage::OnTimer() {
    timer_->stop();
    if (page_.diagnostics != nullptr) {
        RefreshDiagnostics();
        timer_->start(kDiagnosticsRefreshMs);
        return;
    }
    if (page_.calibration != nullptr) {
        if (editMode_) {
            ShowLive(ReadCalibrationLive(sheet_.Comm(), sheet_.Model().GetAddress()));
            timer_->start(kCalibrationLiveMs);
            return;
        }
        ShowLive({kSetUpDashes, kSetUpDashes});
    }
    const bool ok = sheet_.Model().ReadSetup(false, false, ToOwnerHandle(this)) != 0;
    UpdatePage(false, !ok);
    timer_->start(kShowModeRefreshMs);
}

void CSetUpPropPage::ShowLive(const CalibrationLive& live) {
    grossText_ = QString::fromStdString(live.gross);
    liveGross_->setText(grossText_);
    liveSignal_->setText(QString::fromStdString(live.signal));
    for (std::size_t i = 0; i < rows_.size() && i < view_.rows.size(); ++i) {
        if (view_.rows[i].liveWeight)
            rows_[i].value->setText(grossText_);
    }
}

void CSetUpPropPage::RefreshDiagnostics() {
    diagnostics_ = ReadDiagnostics(sheet_.Comm(), sheet_.Model().GetAddress());
    const int decimals = sheet_.Model().GetDecimals(page_.diagnostics->fixedOutputSlot);
    const auto texts = DiagnosticsTexts(diagnostics_, decimals);
    for (std::size_t i = 0; i < rows_.size() && i < texts.size(); ++i)
        rows_[i].value->setText(QString::fromStdString(texts[i]));
}

void CSetUpPropPage::UpdatePage(bool reread, bool dashes) {
    CSetUpModel& model = sheet_.Model();
    if (reread) {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        model.ReadSetup(false, true, ToOwnerHandle(this));
    }
    view_ = ComputePageView(model, page_, sheet_.Context(), dashes);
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
        if (!view.dashes) {
            if (controls.unit != nullptr) {
                controls.unit->setText(QString::fromStdString(shown.unit));
                controls.unit->setEnabled(shown.enabled);
            }
            controls.label->setEnabled(shown.enabled);
            controls.value->setEnabled(shown.enabled);
        }
        if (controls.button != nullptr) {
            controls.button->setVisible(shown.visible && shown.buttonShown && editMode_);
            if (!view.dashes)
                controls.button->setEnabled(shown.enabled && shown.buttonEnabled &&
                                            shown.entry != RowEntry::None);
        }
    }
}

void CSetUpPropPage::OnButton(std::size_t index) {
    if (index >= view_.rows.size())
        return;
    const PageRow& row = page_.rows[index];
    const RowView& shown = view_.rows[index];
    CSetUpModel& model = sheet_.Model();
    CSerialComm& comm = sheet_.Comm();
    const int address = model.GetAddress();
    const bool test = shown.entry == RowEntry::TestSwitch || shown.entry == RowEntry::TestNumber;
    if (!test && shown.slot < 0)
        return;
    const int reg = test ? row.testRegister : model.GetSlotRegister(shown.slot);
    const std::string label =
        row.fixedLabelId != 0 ? LoadString(row.fixedLabelId) : model.GetLabel(shown.slot);
    int result = QDialog::Rejected;
    switch (shown.entry) {
    case RowEntry::Choice: {
        CChoiceSetUp choice(comm, this);
        choice.Init(address, reg, label, model.GetChoiceFirst(shown.slot),
                    model.GetChoiceLast(shown.slot), ChoiceIndex(model.GetValue(shown.slot)),
                    row.warningId != 0 ? LoadString(row.warningId) : std::string());
        result = choice.exec();
        break;
    }
    case RowEntry::Number:
    case RowEntry::CalibrationPoint:
    case RowEntry::SetZero: {
        CFloatValueToInstr number(comm, this);
        number.Init(address, reg, label,
                    shown.entry == RowEntry::SetZero ? kSetZeroInitialText
                                                     : model.GetValueText(shown.slot),
                    shown.entry == RowEntry::Number ? 0 : kCalibrationWaitMs);
        result = number.exec();
        break;
    }
    case RowEntry::AnalogueAdjust: {
        CAnalogOutpAdjust adjust(comm, this);
        adjust.Init(address, reg, row.testRegister, label,
                    TruncatedInteger(model.GetValue(shown.slot)));
        result = adjust.DoModal();
        break;
    }
    case RowEntry::TestSwitch: {
        // The test outputs are not set-up: the Diagnostics timer shows what became of them.
        CChoiceSetUp choice(comm, this);
        choice.Init(address, reg, label, str::kTestOff, str::kTestOn,
                    TestRelayIndex(diagnostics_, reg), std::string());
        (void)choice.exec();
        return;
    }
    case RowEntry::TestNumber: {
        CFloatValueToInstr number(comm, this);
        number.Init(address, reg, label, rows_[index].value->text().toStdString(), 0);
        (void)number.exec();
        return;
    }
    case RowEntry::None:
        return;
    }
    if (result == QDialog::Accepted)
        UpdatePage(true, false);
}

} // namespace pondix
