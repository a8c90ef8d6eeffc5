#include "setup/setup_page.h"

#include "comm/serial_comm.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/setup_session.h"
#include "setup/setup_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pondix {
namespace {
// Room for the longest choice texts ("Special indication" units are never shown).
constexpr int kValueWidthChars = 20;
} // namespace

CSetUpPropPage::CSetUpPropPage(CSetUpPropSheet& sheet, const SetUpPageDef& page, QWidget* parent)
    : CPropertyPage(parent), sheet_(sheet), page_(page), timer_(new QTimer(this)) {
    setObjectName(QString::fromLatin1(page.className));
    connect(timer_, &QTimer::timeout, this, &CSetUpPropPage::OnTimer);

    auto* grid = new QGridLayout;
    int line = 0;
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const PageRow& row = page.rows[i];
        RowControls controls;
        controls.label = SetControlId(new QLabel(this), row.labelId);
        controls.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls.value = SetControlId(new QLineEdit(this), row.valueId);
        controls.value->setReadOnly(true);
        controls.value->setFocusPolicy(Qt::ClickFocus);
        controls.value->setMinimumWidth(controls.value->fontMetrics().averageCharWidth() *
                                        kValueWidthChars);
        grid->addWidget(controls.label, line, 0);
        grid->addWidget(controls.value, line, 1);
        if (row.unitId != 0) {
            controls.unit = SetControlId(new QLabel(this), row.unitId);
            grid->addWidget(controls.unit, line, 2);
        }
        if (row.buttonId != 0) {
            controls.button =
                SetControlId(new QPushButton(QStringLiteral(">>"), this), row.buttonId);
            controls.button->setAutoDefault(false);
            controls.button->setMaximumWidth(
                controls.button->fontMetrics().horizontalAdvance(QStringLiteral(">>>>>")));
            grid->addWidget(controls.button, line, 3);
            connect(controls.button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
        }
        rows_.push_back(controls);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance(QStringLiteral("mV/V  ")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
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
        return;
    }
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
    return true;
}

bool CSetUpPropPage::IsRefreshing() const {
    return timer_->isActive();
}

void CSetUpPropPage::OnTimer() {
    timer_->stop();
    const bool ok = sheet_.Model().ReadSetup(false, false, ToOwnerHandle(this)) != 0;
    UpdatePage(false, !ok);
    timer_->start(kShowModeRefreshMs);
}

void CSetUpPropPage::UpdatePage(bool reread, bool dashes) {
    CSetUpModel& model = sheet_.Model();
    if (reread) {
        const auto wait = sheet_.Comm().GetPrompter().WaitCursor();
        model.ReadSetup(false, true, ToOwnerHandle(this));
    }
    const PageView view = ComputePageView(model, page_, sheet_.Context(), dashes);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const RowControls& controls = rows_[i];
        const RowView& shown = view.rows[i];
        const PageRow& row = page_.rows[i];
        controls.label->setVisible(shown.visible);
        controls.value->setVisible(shown.visible);
        if (controls.unit != nullptr)
            controls.unit->setVisible(shown.visible);
        controls.value->setText(QString::fromStdString(shown.value));
        if (!view.dashes) {
            if (controls.unit != nullptr)
                controls.unit->setText(QString::fromStdString(shown.unit));
            controls.label->setEnabled(shown.enabled);
        }
        if (controls.button != nullptr) {
            // The analogue output adjustment is a procedure of its own that this page does not
            // offer yet: its button stays disabled.
            const bool offered = row.entry == RowEntry::Choice || row.entry == RowEntry::Number;
            controls.button->setVisible(shown.visible && editMode_);
            if (!view.dashes)
                controls.button->setEnabled(shown.enabled && offered);
        }
    }
}

void CSetUpPropPage::OnButton(std::size_t index) {
    const PageRow& row = page_.rows[index];
    CSetUpModel& model = sheet_.Model();
    CSerialComm& comm = sheet_.Comm();
    const int reg = model.GetSlotRegister(row.slot);
    const std::string label = model.GetLabel(row.slot);
    int result = QDialog::Rejected;
    if (row.entry == RowEntry::Choice) {
        CChoiceSetUp choice(comm, this);
        choice.Init(model.GetAddress(), reg, label, model.GetChoiceFirst(row.slot),
                    model.GetChoiceLast(row.slot), ChoiceIndex(model.GetValue(row.slot)),
                    row.warningId != 0 ? LoadString(row.warningId) : std::string());
        result = choice.exec();
    } else if (row.entry == RowEntry::Number) {
        CFloatValueToInstr number(comm, this);
        number.Init(model.GetAddress(), reg, label, model.GetValueText(row.slot), 0);
        result = number.exec();
    }
    if (result == QDialog::Accepted)
        UpdatePage(true, false);
}

} // namespace pondix
