/*
 * Shows one MIV batching activity on twenty fixed rows and, in edit mode, lets each shown row's
 * ">>" change its parameter. The constructor builds the rows from kActivityRows and fixes the
 * column widths once, from every text the activity could show, so a later change of layout never
 * moves a column. Refresh puts ComputeActivityView into the controls and keeps that view in view_,
 * which OnButton reads to find the slot behind a row. In show mode showEvent tests the line once,
 * then OnTimer reads one group per tick through requests_, and the read's callback refreshes and
 * restarts the timer; done stops both.
 */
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

#include <algorithm>
#include <string>
#include <vector>

namespace pondix {
CMivSetUpBatchActivityDialog::CMivSetUpBatchActivityDialog(CSerialComm& comm, CSetUpModel& model,
                                                           int activity, bool editMode,
                                                           QWidget* parent)
    : QDialog(parent), comm_(comm), model_(model), activity_(activity), editMode_(editMode),
      timer_(new QTimer(this)), requests_(comm) {
    setObjectName(QStringLiteral("CMivSetUpBatchActivityDialog"));
    setWindowTitle(QStringLiteral("Batching activity no %1").arg(activity));
    connect(timer_, &QTimer::timeout, this, &CMivSetUpBatchActivityDialog::OnTimer);

    // The rows keep their columns whatever the activity lays out: the labels, the values and the
    // units get the width of the widest text an activity can show in them, the values at least
    // the width they have on the pages.
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ActivityRowDef& def = kActivityRows[i];
        rows_[i] = AddSetUpRow(*this, *grid, def.labelId, def.valueId, def.unitId, def.buttonId);
        // The row index i is captured by value, so the button of row i always calls OnButton(i),
        // whatever that row shows later.
        connect(rows_[i].button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
    }
    const ActivityTexts texts = PossibleActivityTexts(model_, activity_);
    // Sets each candidate text in turn, keeps the widest size hint and then clears the control, so
    // measuring leaves no text behind for Refresh to overwrite.
    const auto widest = [](auto* control, const std::vector<std::string>& candidates) {
        int width = 0;
        for (const std::string& text : candidates) {
            control->setText(QString::fromStdString(text));
            width = std::max(width, control->sizeHint().width());
        }
        control->clear();
        return width;
    };
    const SetUpRowControls& first = rows_[0];
    QLineEdit* value = first.value;
    // The width a line edit needs beyond its text: a QLineEdit's size hint is 17 advances of 'x'
    // plus its frame and margins, so taking those advances away leaves the frame. A choice text
    // 120 pixels wide with 10 pixels of frame then needs a value 130 wide.
    const int valueChrome =
        value->sizeHint().width() - value->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    int valueWidth = SetUpValueWidth(*this);
    // Only the choice texts can widen the values, never below the page width, and every row gets
    // the same width so that the values line up.
    for (const std::string& text : texts.choices)
        valueWidth = std::max(valueWidth,
                              value->fontMetrics().horizontalAdvance(QString::fromStdString(text)) +
                                  valueChrome);
    for (const SetUpRowControls& controls : rows_)
        controls.value->setFixedWidth(valueWidth);
    SetUpRowColumns(*this, *grid);
    // Measured on row 0's label, the width holds for every row because all labels share grid
    // column 0.
    grid->setColumnMinimumWidth(0, widest(first.label, texts.labels));
    // The unit column keeps its room, and its spacing, when no row with a unit is shown.
    auto* unitColumn = new QWidget(this);
    // A zero-high widget in row 0 holds the width of the widest unit. The units are measured on
    // row 6, so that row's definition must give it a unit control; other rows may have none, which
    // Refresh allows for.
    unitColumn->setFixedSize(
        std::max(grid->columnMinimumWidth(2), widest(rows_[6].unit, texts.units)), 0);
    grid->addWidget(unitColumn, 0, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = SetControlId(buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole),
                            ctl::kOk);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The dialog is as high as the rows shown, without gaps where rows are hidden.
    auto* layout = new QVBoxLayout(this);
    // With a fixed size constraint the dialog always takes its layout's size hint, so it shrinks
    // and grows as Refresh hides and shows rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CMivSetUpBatchActivityDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent comes on every show, but the line test and the start of the timer happen only the
    // first time.
    if (shown_)
        return;
    shown_ = true;
    // Edit mode shows the model as it was read before the dialog ran, without testing the line or
    // starting the timer.
    if (editMode_) {
        Refresh(false, false);
        return;
    }
    bool lineOk = false;
    {
        // The wait cursor lasts only for the line test; its scope closes before Refresh.
        const auto wait = comm_.GetPrompter().WaitCursor();
        lineOk = TestSetUpLine(comm_, model_.GetAddress(), ToOwnerHandle(this));
    }
    // A failed test shows dashes, but the timer still starts, so a later successful read fills the
    // rows.
    Refresh(false, !lineOk);
    timer_->start(kShowModeRefreshMs);
}

void CMivSetUpBatchActivityDialog::done(int result) {
    // Stopped before the dialog closes, so no tick can start a new read after done.
    timer_->stop();
    requests_.Drop();
    QDialog::done(result);
}

bool CMivSetUpBatchActivityDialog::IsRefreshing() const {
    return timer_->isActive() || requests_.Pending() > 0;
}

void CMivSetUpBatchActivityDialog::OnTimer() {
    // Stopping first keeps ticks from piling up while a step runs; each path below restarts the
    // timer, apart from a pending read, whose callback does it.
    timer_->stop();
    if (requests_.Pending() > 0)
        return; // the read on its way starts the timer again
    // NextShowStep picks the group for showStep_; when there is none, this tick only restarts the
    // timer.
    const std::optional<SetUpGroups> groups = NextShowStep(model_, showStep_);
    if (!groups) {
        timer_->start(kShowModeRefreshMs);
        return;
    }
    RequestSetUpRead(requests_, model_, *groups, ToOwnerHandle(this), {},
                     [this](bool ok, std::optional<int>) {
                         // Runs when the read comes back; a failed read turns the values into
                         // dashes.
                         Refresh(false, !ok);
                         timer_->start(kShowModeRefreshMs);
                     });
}

void CMivSetUpBatchActivityDialog::Refresh(bool reread, bool dashes) {
    // A set-up file's model has no line to read from, so in file mode the rows come from the model
    // as it stands.
    if (reread && !fileMode_) {
        const auto wait = comm_.GetPrompter().WaitCursor();
        model_.ReadBatch(false, true, ToOwnerHandle(this));
    }
    // Dashes replace only the values; labels, units and visibility keep what the last view showed.
    if (dashes) {
        for (const SetUpRowControls& controls : rows_)
            controls.value->setText(QString::fromLatin1(kSetUpDashes));
        return;
    }
    // Kept so that OnButton acts on the rows exactly as last shown.
    view_ = ComputeActivityView(model_, activity_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const SetUpRowControls& controls = rows_[i];
        const ActivityRowView& shown = view_[i];
        controls.label->setText(QString::fromStdString(shown.label));
        controls.label->setVisible(shown.shown);
        controls.value->setText(QString::fromStdString(shown.value));
        // A long value shows its beginning.
        controls.value->setCursorPosition(0);
        controls.value->setVisible(shown.shown);
        if (controls.unit != nullptr) {
            controls.unit->setText(QString::fromStdString(shown.unit));
            controls.unit->setVisible(shown.shown);
        }
        // The ">>" appears only on shown rows and only in edit mode, which OnButton checks again.
        controls.button->setVisible(shown.shown && editMode_);
    }
}

void CMivSetUpBatchActivityDialog::OnButton(std::size_t index) {
    const ActivityRowView& shown = view_[index];
    // In show mode, or on a hidden row, the view holds no slot to write, so nothing happens.
    if (!editMode_ || !shown.shown)
        return;
    const int address = model_.GetAddress();
    // Choice and number rows write a batch slot; the name row uses its text slot instead.
    const SlotKey key{SlotGroup::Batch, shown.batchSlot};
    int result = QDialog::Rejected;
    switch (kActivityRows[index].entry) {
    case ActivityEntry::Choice: {
        CChoiceSetUp choice(comm_, this);
        // The model's current value, through ChoiceIndex, is passed as the current choice.
        choice.Init(address, model_.GetSlotRegister(key), model_.GetLabel(key, true),
                    model_.GetChoiceFirst(key), model_.GetChoiceLast(key),
                    ChoiceIndex(model_.GetValue(key)), std::string());
        if (fileMode_)
            choice.WriteIntoFile(model_);
        result = choice.exec();
        break;
    }
    case ActivityEntry::Number: {
        CFloatValueToInstr number(comm_, this);
        number.Init(address, model_.GetSlotRegister(key), model_.GetLabel(key, true),
                    model_.GetValueText(key), 0);
        if (fileMode_)
            number.WriteIntoFile(model_);
        result = number.exec();
        break;
    }
    case ActivityEntry::Name: {
        CStringDataToInstr name(comm_, this);
        name.Init(address, model_.GetSlotRegister({SlotGroup::String, shown.stringSlot}),
                  model_.GetLabel({SlotGroup::String, shown.stringSlot}), shown.value,
                  kStringRegisters);
        if (fileMode_)
            name.WriteIntoFile(model_);
        // A cancelled name changes nothing, so nothing is read again.
        if (name.exec() != QDialog::Accepted)
            return;
        // The name lives in the string group, so the strings are read back, not the batch group;
        // LayoutActivity depends only on type, batching mode and acknowledge type, so the rows
        // need no re-read.
        if (!fileMode_) {
            const auto wait = comm_.GetPrompter().WaitCursor();
            model_.ReadStrings(true, ToOwnerHandle(this));
        }
        Refresh(false, false);
        return;
    }
    }
    // An accepted choice or number can change the activity type, batching mode or acknowledge
    // type, so the batch group is read again and the rows are laid out anew.
    if (result == QDialog::Accepted)
        Refresh(true, false);
}

} // namespace pondix
