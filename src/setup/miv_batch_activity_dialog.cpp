#include "setup/miv_batch_activity_dialog.h"

#include "comm/serial_comm.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/setup_model.h"
#include "setup/setup_page_rows.h"
#include "setup/setup_row_view.h"
#include "setup/setup_session.h"
#include "setup/string_data_to_instr_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pondix {
CMivSetUpBatchActivityDialog::CMivSetUpBatchActivityDialog(CSerialComm& comm, CSetUpModel& model,
                                                           int activity, bool editMode,
                                                           QWidget* parent)
    : QDialog(parent), comm_(comm), model_(model), activity_(activity), editMode_(editMode),
      timer_(new QTimer(this)), requests_(comm) {
    setObjectName(QStringLiteral("CMivSetUpBatchActivityDialog"));
    setWindowTitle(QStringLiteral("Batching activity no %1").arg(activity));
    connect(timer_, &QTimer::timeout, this, &CMivSetUpBatchActivityDialog::OnTimer);

    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ActivityRowDef& def = kActivityRows[i];
        rows_[i] = AddSetUpRow(*this, *grid, def.labelId, def.valueId, def.unitId, def.buttonId);
        const SetUpRowControls& controls = rows_[i];
        connect(controls.button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
    }
    SetUpRowColumns(*this, *grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = SetControlId(buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole),
                            ctl::kOk);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CMivSetUpBatchActivityDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (editMode_) {
        Refresh(false, false);
        return;
    }
    bool lineOk = false;
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        lineOk = TestSetUpLine(comm_, model_.GetAddress(), ToOwnerHandle(this));
    }
    Refresh(false, !lineOk);
    timer_->start(kShowModeRefreshMs);
}

void CMivSetUpBatchActivityDialog::done(int result) {
    timer_->stop();
    requests_.Drop();
    QDialog::done(result);
}

bool CMivSetUpBatchActivityDialog::IsRefreshing() const {
    return timer_->isActive() || requests_.Pending() > 0;
}

void CMivSetUpBatchActivityDialog::OnTimer() {
    timer_->stop();
    if (requests_.Pending() > 0)
        return; // the read on its way starts the timer again
    const std::optional<SetUpGroups> groups = NextShowStep(model_, showStep_);
    if (!groups) {
        timer_->start(kShowModeRefreshMs);
        return;
    }
    RequestSetUpRead(requests_, model_, *groups, ToOwnerHandle(this), {},
                     [this](bool ok, std::optional<int>) {
                         Refresh(false, !ok);
                         timer_->start(kShowModeRefreshMs);
                     });
}

void CMivSetUpBatchActivityDialog::Refresh(bool reread, bool dashes) {
    if (reread) {
        const auto wait = comm_.GetPrompter().WaitCursor();
        model_.ReadBatch(false, true, ToOwnerHandle(this));
    }
    if (dashes) {
        for (const SetUpRowControls& controls : rows_)
            controls.value->setText(QString::fromLatin1(kSetUpDashes));
        return;
    }
    view_ = ComputeActivityView(model_, activity_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const SetUpRowControls& controls = rows_[i];
        const ActivityRowView& shown = view_[i];
        controls.label->setText(QString::fromStdString(shown.label));
        controls.value->setText(QString::fromStdString(shown.value));
        controls.value->setVisible(shown.shown);
        if (controls.unit != nullptr)
            controls.unit->setText(QString::fromStdString(shown.unit));
        controls.button->setVisible(shown.shown && editMode_);
    }
}

void CMivSetUpBatchActivityDialog::OnButton(std::size_t index) {
    const ActivityRowView& shown = view_[index];
    if (!editMode_ || !shown.shown)
        return;
    const int address = model_.GetAddress();
    int result = QDialog::Rejected;
    switch (kActivityRows[index].entry) {
    case ActivityEntry::Choice: {
        CChoiceSetUp choice(comm_, this);
        choice.Init(address, model_.GetBatchSlotRegister(shown.batchSlot),
                    model_.GetBatchLabel(shown.batchSlot, true),
                    model_.GetBatchChoiceFirst(shown.batchSlot),
                    model_.GetBatchChoiceLast(shown.batchSlot),
                    ChoiceIndex(model_.GetBatchValue(shown.batchSlot)), std::string());
        result = choice.exec();
        break;
    }
    case ActivityEntry::Number: {
        CFloatValueToInstr number(comm_, this);
        number.Init(address, model_.GetBatchSlotRegister(shown.batchSlot),
                    model_.GetBatchLabel(shown.batchSlot, true),
                    model_.GetBatchValueText(shown.batchSlot), 0);
        result = number.exec();
        break;
    }
    case ActivityEntry::Name: {
        CStringDataToInstr name(comm_, this);
        name.Init(address, model_.GetStringSlotRegister(shown.stringSlot),
                  model_.GetStringLabel(shown.stringSlot), shown.value, kStringRegisters);
        if (name.exec() != QDialog::Accepted)
            return;
        {
            const auto wait = comm_.GetPrompter().WaitCursor();
            model_.ReadStrings(true, ToOwnerHandle(this));
        }
        Refresh(false, false);
        return;
    }
    }
    if (result == QDialog::Accepted)
        Refresh(true, false);
}

} // namespace pondix
