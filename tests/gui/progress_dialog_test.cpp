// The progress dialog offscreen: bar and percentage, the disabled owner, and that only
// DestroyWindow closes it.
#include "widgets/progress_dialog.h"

#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "platform/qt_prompter.h"
#include "qt_test_printers.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace pondix {
namespace {

// Reads the text of the dialog's label with id 1004, which the tests compare with the percentage
// they expect.
QString Percent(const CProgressDlg& dialog) {
    return FindControl<QLabel>(&dialog, 1004)->text();
}
// Reads the value of the progress bar with id 1003, which the tests expect to be the position
// clamped to the range.
int Bar(const CProgressDlg& dialog) {
    return FindControl<QProgressBar>(&dialog, 1003)->value();
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_.resize(400, 300);
        owner_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    }
    QWidget owner_;
};

TEST_F(ProgressDialogTest, PercentFollowsThePosition) {
    struct Case {
        int lower, upper, pos;
        int bar;
        const char* percent;
    };
    // Each case gives a range, a position, the bar value and the label text expected after SetPos.
    // The percentage is the position's share of the range, cut down to a whole number: 75 in
    // 50..150 is 25 of 100, so 25%, and 1 in 0..3 is 33.3, shown as 33%.
    const Case cases[] = {
        {0, 100, 37, 37, "37%"},    {0, 100, 100, 100, "100%"}, {0, 100, 0, 0, "0%"},
        {0, 200, 100, 100, "50%"},  {50, 150, 75, 75, "25%"},   {0, 3, 1, 1, "33%"},
        {0, 100, 150, 100, "100%"},                     // the bar stops at its ends
        {10, 20, 5, 10, "0%"},      {5, 5, 5, 5, "0%"}, // an empty range divides nothing
    };
    for (const Case& c : cases) {
        CProgressDlg dialog;
        dialog.SetRange(c.lower, c.upper);
        ASSERT_TRUE(dialog.Create(&owner_));
        // Before the first SetPos the label holds its initial text, which is spaced differently
        // from the percentages SetPos writes.
        EXPECT_EQ(Percent(dialog), QStringLiteral(" 0 %"));
        dialog.SetPos(c.pos);
        EXPECT_EQ(Bar(dialog), c.bar) << c.lower << "-" << c.upper << " at " << c.pos;
        EXPECT_EQ(Percent(dialog), QString::fromLatin1(c.percent))
            << c.lower << "-" << c.upper << " at " << c.pos;
        // Destroying each dialog gives the owner back before the next case creates another one on
        // it.
        dialog.DestroyWindow();
    }
}

TEST_F(ProgressDialogTest, StepsAndOffsetsMoveTheBar) {
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(&owner_));
    // With the default range of 0..100, OffsetPos returns the position before the move, here 0,
    // and moves the bar to 90.
    EXPECT_EQ(dialog.OffsetPos(90), 0);
    EXPECT_EQ(Percent(dialog), QStringLiteral("90%"));
    // StepIt also returns the old position. With the default step of 5, the calls go from 90 to 95
    // and then from 95 to 100.
    EXPECT_EQ(dialog.StepIt(), 90);
    EXPECT_EQ(dialog.StepIt(), 95);
    EXPECT_EQ(Bar(dialog), 100);
    EXPECT_EQ(Percent(dialog), QStringLiteral("100%"));
    dialog.StepIt(); // past the end the bar starts over
    EXPECT_EQ(Bar(dialog), 0);
    EXPECT_EQ(Percent(dialog), QStringLiteral("0%"));
    // SetStep returns the previous step, 5. From 0, one step of 20 then gives 20%.
    EXPECT_EQ(dialog.SetStep(20), 5);
    dialog.StepIt();
    EXPECT_EQ(Percent(dialog), QStringLiteral("20%"));
    // Moving 50 back from 20 returns 20 and leaves the bar clamped at the lower end, instead of
    // wrapping as StepIt does past the upper end.
    EXPECT_EQ(dialog.OffsetPos(-50), 20);
    EXPECT_EQ(Bar(dialog), 0);
}

// The dialog never runs the event loop behind its caller's back: a pending event waits for the
// caller's own loop, so no handler can re-enter the work that moves the bar.
TEST_F(ProgressDialogTest, MovingRunsNoPendingEvents) {
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(&owner_));
    int delivered = 0;
    for (const auto& move : {std::function<void()>([&] { dialog.SetPos(10); }),
                             std::function<void()>([&] { dialog.OffsetPos(10); }),
                             std::function<void()>([&] { dialog.StepIt(); })}) {
        // A zero-delay timer on the dialog queues one event per move, and only a run of the event
        // loop can deliver it.
        QTimer::singleShot(0, &dialog, [&] { ++delivered; });
        const int before = delivered;
        move();
        EXPECT_EQ(delivered, before);
        // The test's own event run delivers the event, which shows it was still pending after the
        // move.
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered, before + 1);
    }
}

TEST_F(ProgressDialogTest, OwnerIsDisabledWhileItLives) {
    {
        CProgressDlg dialog;
        ASSERT_TRUE(dialog.Create(&owner_));
        // Create disables the owner, while the shown dialog itself stays enabled for input.
        EXPECT_FALSE(owner_.isEnabled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isEnabled());
        dialog.SetPos(50);
        dialog.DestroyWindow();
        EXPECT_TRUE(owner_.isEnabled());
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        // Going without DestroyWindow gives the owner back as well.
        CProgressDlg dialog;
        // The dialog's destructor at the end of this scope must re-enable the owner.
        dialog.Create(&owner_);
        EXPECT_FALSE(owner_.isEnabled());
    }
    EXPECT_TRUE(owner_.isEnabled());

    // An owner that was disabled before is left disabled.
    owner_.setEnabled(false);
    {
        CProgressDlg dialog;
        dialog.Create(&owner_);
        dialog.DestroyWindow();
    }
    EXPECT_FALSE(owner_.isEnabled());
    // Re-enabled so the owner is left in the state SetUp put it in.
    owner_.setEnabled(true);
}

TEST_F(ProgressDialogTest, OnlyDestroyWindowClosesIt) {
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(&owner_));
    // Escape, Return and Enter must not close the dialog, and neither must close, accept or reject
    // below.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&dialog, key);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close());
    dialog.accept();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    // The owner stays disabled because the dialog is still open.
    EXPECT_FALSE(owner_.isEnabled());
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, CaptionAndStatus) {
    CProgressDlg upgrade;
    upgrade.Create(&owner_);
    // A dialog built without a caption takes string 117 from the string table as its title.
    EXPECT_EQ(upgrade.windowTitle(), QString::fromStdString(LoadString(117)));
    upgrade.SetStatus(QStringLiteral("Erasing flash"));
    // SetStatus writes its text into the label with id 1005.
    EXPECT_EQ(FindControl<QLabel>(&upgrade, 1005)->text(), QStringLiteral("Erasing flash"));
    upgrade.DestroyWindow();

    // A caption id passed to the constructor sets the title, and id 129 is expected to read
    // Pondix. This dialog is not destroyed explicitly, so its destructor closes it.
    CProgressDlg titled(129);
    titled.Create(&owner_);
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Pondix"));
}

TEST_F(ProgressDialogTest, PrompterProgressIsThisDialog) {
    // The prompter gets StartProgressDialog as its opener, so StartProgress creates a real
    // CProgressDlg.
    QtPrompter prompter(StartProgressDialog);
    // Returns the first visible top-level CProgressDlg, or null when none is shown.
    auto findDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CProgressDlg*>(w); dialog != nullptr && w->isVisible())
                return dialog;
        return static_cast<CProgressDlg*>(nullptr);
    };
    {
        const auto progress = prompter.StartProgress(ToOwnerHandle(&owner_), "Default set-up");
        CProgressDlg* dialog = findDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Default set-up"));
        EXPECT_FALSE(owner_.isEnabled());
        // Calls through the returned ProgressDisplay reach the dialog: 25 in 0..50 reads 50%.
        progress->SetRange(0, 50);
        progress->SetPos(25);
        progress->SetStatus("Writing");
        EXPECT_EQ(Percent(*dialog), QStringLiteral("50%"));
        EXPECT_EQ(FindControl<QLabel>(dialog, 1005)->text(), QStringLiteral("Writing"));
    }
    // Dropping the returned progress object at the end of the scope closes the dialog and enables
    // the owner again.
    EXPECT_EQ(findDialog(), nullptr);
    EXPECT_TRUE(owner_.isEnabled());

    // An empty caption falls back to the default title of an untitled dialog. Holding the result
    // keeps that dialog open for the checks that follow.
    const auto untitled = prompter.StartProgress(ToOwnerHandle(&owner_), "");
    ASSERT_NE(findDialog(), nullptr);
    EXPECT_EQ(findDialog()->windowTitle(), QString::fromStdString(LoadString(117)));
}

} // namespace
} // namespace pondix
