// The one dialog that runs long work: it steps its procedure on its own timer until the end, and
// offers Stop and Cancel only where the procedure allows them.
#include "widgets/procedure_dialog.h"

#include "platform/qt_control_ids.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pondix {
namespace {

// A CProcedure that counts its steps. Each Step adds one and then fails at failAt, finishes at
// last, or asks for another step. The field text and the bar both report the count, and OnStop and
// OnCancel only set flags for the tests to read.
class CountingProcedure : public CProcedure {
public:
    std::string Caption() const override { return "Counting"; }
    // A single field labelled "Count:" with control id 1234; the test reads it as a QLineEdit
    // whose text is the step count.
    std::vector<ProcedureField> Fields() const override { return {{"Count:", 1234}}; }
    std::vector<std::string> FieldTexts() const override { return {std::to_string(steps)}; }
    int BarRange() const override { return last; }
    int BarPosition() const override { return steps; }
    bool CanStop() const override { return stoppable; }
    bool CanCancel() const override { return cancellable; }
    StepResult Step() override {
        ++steps;
        // The default failAt of -1 never matches, since steps starts at 0 and only grows.
        if (steps == failAt)
            return StepResult::Fail();
        return steps >= last ? StepResult::Finished() : StepResult::Next(1);
    }
    void OnStop() override { stopped = true; }
    void OnCancel() override { cancelled = true; }

    int steps = 0;
    int last = 5;
    int failAt = -1;
    bool stoppable = false;
    bool cancellable = false;
    bool stopped = false;
    bool cancelled = false;
};

TEST(ProcedureDialogTest, RunsToTheEndOnItsTimerShowingFieldsAndBar) {
    CountingProcedure procedure;
    CProcedureDialog dialog(procedure);
    // exec returns Accepted after five steps run on the dialog's timer, with the field and bar
    // both at 5.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.End(), ProcedureEnd::Done);
    EXPECT_EQ(procedure.steps, 5);
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1234)->text(), "5");
    EXPECT_EQ(dialog.findChild<QProgressBar*>()->value(), 5);
    EXPECT_EQ(dialog.windowTitle(), "Counting");
}

TEST(ProcedureDialogTest, AFailedStepEndsTheRunRejected) {
    CountingProcedure procedure;
    procedure.failAt = 2;
    CProcedureDialog dialog(procedure);
    // The second step fails, so the run ends Rejected with no third step.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.End(), ProcedureEnd::Failed);
    EXPECT_EQ(procedure.steps, 2);
}

TEST(ProcedureDialogTest, StopAndCancelOnlyWhereTheProcedureAllowsThem) {
    CountingProcedure fixed;
    // A last step of one million keeps the run going for the whole test.
    fixed.last = 1000000;
    CProcedureDialog locked(fixed);
    // With neither Stop nor Cancel allowed, controls 1 and 2 are not created.
    EXPECT_EQ(FindControl<QPushButton>(&locked, 1), nullptr);
    EXPECT_EQ(FindControl<QPushButton>(&locked, 2), nullptr);
    locked.show();
    QTest::keyClick(&locked, Qt::Key_Escape);
    EXPECT_TRUE(locked.Running()) << "Esc must not end a run that cannot be cancelled";
    EXPECT_TRUE(locked.isVisible());

    CountingProcedure stoppable;
    stoppable.last = 1000000;
    stoppable.stoppable = true;
    stoppable.cancellable = true;
    CProcedureDialog stop(stoppable);
    stop.show();
    QTest::mouseClick(FindControl<QPushButton>(&stop, 1), Qt::LeftButton);
    EXPECT_EQ(stop.End(), ProcedureEnd::Stopped);
    EXPECT_TRUE(stoppable.stopped);
    const int steps = stoppable.steps;
    // Waits 20 ms, long enough for the timer to fire if it were still running.
    QTest::qWait(20);
    EXPECT_EQ(stoppable.steps, steps) << "no step after Stop";

    CountingProcedure cancellable;
    cancellable.last = 1000000;
    cancellable.cancellable = true;
    CProcedureDialog cancel(cancellable);
    cancel.show();
    QTest::mouseClick(FindControl<QPushButton>(&cancel, 2), Qt::LeftButton);
    EXPECT_EQ(cancel.End(), ProcedureEnd::Cancelled);
    // Cancel ends the dialog Rejected and calls OnCancel.
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    EXPECT_TRUE(cancellable.cancelled);
}

} // namespace
} // namespace pondix
