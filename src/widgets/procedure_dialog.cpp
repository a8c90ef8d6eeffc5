/*
 * Runs a CProcedure inside a dialog. The constructor builds rows from what the procedure reports,
 * the first show starts a single-shot timer, and each Tick calls Step, redraws with ShowProgress
 * and then either restarts the timer or ends the run. Stop and Cancel pass through accept and
 * reject into the procedure's OnStop or OnCancel, and Finish records the end and closes the
 * dialog.
 */
#include "widgets/procedure_dialog.h"

#include "platform/qt_control_ids.h"

#include <QDialogButtonBox>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace pondix {
namespace {
constexpr int kStopId = 1;
constexpr int kCancelId = 2;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

CProcedureDialog::CProcedureDialog(CProcedure& procedure, QWidget* parent)
    : QDialog(parent), procedure_(procedure) {
    setWindowTitle(Text(procedure.Caption()));
    auto* layout = new QGridLayout(this);
    int row = 0;
    message_ = new QLabel(Text(procedure.Message()), this);
    message_->setVisible(!procedure.Message().empty());
    layout->addWidget(message_, row++, 0, 1, 2);
    for (const ProcedureField& field : procedure.Fields()) {
        // fields_ keeps the procedure's field order, which ShowProgress pairs with FieldTexts by
        // index.
        auto* edit = SetControlId(new QLineEdit(this), field.controlId);
        // The fields only report progress; the keyboard belongs to the buttons.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(new QLabel(Text(field.label), this), row, 0);
        layout->addWidget(edit, row++, 1);
        fields_.push_back(edit);
    }
    if (procedure.BarRange() > 0) {
        bar_ = new QProgressBar(this);
        bar_->setRange(0, procedure.BarRange());
        layout->addWidget(bar_, row++, 0, 1, 2);
    }
    status_ = new QLabel(this);
    layout->addWidget(status_, row++, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    // Stop takes the accept role and is the default button, so a click or Enter reaches accept;
    // Esc reaches reject through QDialog.
    if (procedure.CanStop()) {
        auto* stop = SetControlId(
            buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::AcceptRole), kStopId);
        stop->setDefault(true);
    }
    if (procedure.CanCancel())
        SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
                     kCancelId);
    connect(buttons, &QDialogButtonBox::accepted, this, &CProcedureDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CProcedureDialog::reject);
    layout->addWidget(buttons, row, 0, 1, 2);
    ShowProgress();

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CProcedureDialog::Tick);
}

// The reference is bound before the pointer moves into owned_. Moving a unique_ptr leaves the
// object in place, so procedure_ stays valid. The pointer must not be null.
CProcedureDialog::CProcedureDialog(std::unique_ptr<CProcedure> procedure, QWidget* parent)
    : CProcedureDialog(*procedure, parent) {
    owned_ = std::move(procedure);
}

void CProcedureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // started_ limits the first delay to the first show, so a later hide and show does not restart
    // the run.
    if (!started_) {
        started_ = true;
        timer_.start(procedure_.FirstDelayMs());
    }
}

void CProcedureDialog::ShowProgress() {
    const std::vector<std::string> texts = procedure_.FieldTexts();
    // Only the shorter list is used: extra texts are dropped, and fields without a text keep their
    // last one.
    for (std::size_t i = 0; i < fields_.size() && i < texts.size(); ++i)
        fields_[i]->setText(Text(texts[i]));
    if (bar_ != nullptr)
        bar_->setValue(std::clamp(procedure_.BarPosition(), 0, procedure_.BarRange()));
    const std::string status = procedure_.StatusText();
    status_->setText(Text(status));
    status_->setVisible(!status.empty());
}

void CProcedureDialog::Tick() {
    // Stopping the timer first covers a Tick called directly while the timer is pending, so no
    // second step follows.
    timer_.stop();
    if (ended_)
        return;
    const StepResult result = procedure_.Step();
    ShowProgress();
    switch (result.outcome) {
    case StepOutcome::Continue:
        // A negative delay runs the next step as soon as the event loop is free.
        timer_.start(std::max(0, result.delayMs));
        break;
    case StepOutcome::Done:
        Finish(ProcedureEnd::Done);
        break;
    case StepOutcome::Failed:
        Finish(ProcedureEnd::Failed);
        break;
    }
}

void CProcedureDialog::Finish(ProcedureEnd end) {
    timer_.stop();
    ended_ = true;
    end_ = end;
    if (end == ProcedureEnd::Done || end == ProcedureEnd::Stopped)
        QDialog::accept();
    else
        QDialog::reject();
}

void CProcedureDialog::accept() {
    if (ended_ || !procedure_.CanStop())
        return;
    timer_.stop();
    procedure_.OnStop();
    Finish(ProcedureEnd::Stopped);
}

void CProcedureDialog::reject() {
    if (ended_ || !procedure_.CanCancel())
        return;
    timer_.stop();
    procedure_.OnCancel();
    Finish(ProcedureEnd::Cancelled);
}

} // namespace pondix
