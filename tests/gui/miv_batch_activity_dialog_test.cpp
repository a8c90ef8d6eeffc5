// The batching activity dialog offscreen against the simulated MIV 3: the layout follows a new
// batching mode at once, the name is written to the activity's text registers, and show mode
// re-reads one group per tick without any ">>" button.
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "screenshot.h"
#include "setup/choice_setup_dialog.h"
#include "setup/miv_batch_activity.h"
#include "setup/miv_batch_activity_dialog.h"
#include "setup/miv_setup.h"
#include "setup/string_data_to_instr_dialog.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace pondix {
namespace {

namespace reg = sim::miv_reg;
// The bus address of the simulated instrument, shared by the model and every dialog.
constexpr int kAddress = 3;

// Controls of the dialog (rows 2-7: name, batching mode, output, fine output, fine on, fine
// value).
constexpr int kNameValue = 1339;
constexpr int kNameButton = 1347;
constexpr int kModeButton = 1349;
constexpr int kRow4Label = 1123;
constexpr int kRow4Value = 1342;
constexpr int kRow5Value = 1026;
constexpr int kRow7Value = 1343;
constexpr int kRow7Unit = 1345;

// Each test starts with activity 1 set to weigh in with one phase, an empty special group, and a
// model that has read everything once. Dialogs therefore open on known values.
class MivBatchActivityDialogTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        miv = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
        // An empty special group, so the special step of show mode reads nothing.
        miv->SetSpecialGroup(reg::kSpecialSetupOffset, {});
        miv->SetFloat(BatchRegister(1, 0), 1.0F); // weigh in
        miv->SetFloat(BatchRegister(1, 1), 0.0F); // one phase
        // Init and ReadAll return 1 on success. ASSERT stops the test before a dialog opens on an
        // unread model.
        ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
        ASSERT_EQ(model.ReadAll(false, kNoOwner), 1);
    }
    // Each batch slot takes two registers, matching the floats set through SetFloat. Slot()
    // supplies the model's own numbering, so the test addresses the registers the dialog writes.
    static int BatchRegister(int activity, int position) {
        return reg::kFirstBatchSetup + 2 * miv_batch::Slot(activity, position);
    }
    // Tries a line edit first, then a label. The label lookup is dereferenced unchecked, so the id
    // must name one or the other.
    static QString Text(QWidget* dialog, int id) {
        if (const auto* edit = FindControl<QLineEdit>(dialog, id))
            return edit->text();
        return FindControl<QLabel>(dialog, id)->text();
    }
    // isVisible is only true while the dialog itself is shown, hence dialog.show() in each test.
    static bool Shown(QWidget* dialog, int id) {
        return FindControl<QWidget>(dialog, id)->isVisible();
    }
    // The first register of each read the instrument saw since the log was cleared.
    std::vector<int> ReadStarts() const {
        std::vector<int> starts;
        for (const auto& read : miv->Reads())
            starts.push_back(read.reg);
        return starts;
    }

    std::shared_ptr<sim::MivInstrument> miv;
    CMivSetup model{comm};
};

TEST_F(MivBatchActivityDialogTest, NewBatchingModeChangesTheLayoutAtOnce) {
    // true opens edit mode, with the ">>" buttons; show mode passes false.
    CMivSetUpBatchActivityDialog dialog(comm, model, 1, true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batching activity no 1"));
    EXPECT_EQ(Text(&dialog, kRow4Label), QStringLiteral("Output no:"));
    EXPECT_TRUE(Shown(&dialog, kRow4Value));
    EXPECT_FALSE(Shown(&dialog, kRow5Value)) << "one phase has no fine output";
    EXPECT_FALSE(Shown(&dialog, kRow7Value));

    // Clearing the log leaves only the write and the read-back that the mode change causes.
    miv->ClearLog();
    test::OnNextModal<CChoiceSetUp>([](CChoiceSetUp* choice) {
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("1:Batching mode:"));
        // Index 1 is Fine+Coarse. The instrument then holds 1.0 at position 1, where SetUp stored
        // 0.0 for one phase.
        FindControl<QComboBox>(choice, ctl::kChoiceList)->setCurrentIndex(1); // Fine+Coarse
        choice->accept();
    });
    FindControl<QPushButton>(&dialog, kModeButton)->click();
    ASSERT_FALSE(miv->Writes().empty());
    // The write goes to position 1, and the first read after it starts at the first batch
    // register, so the whole batch group is read back.
    EXPECT_EQ(miv->Writes().front().reg, BatchRegister(1, 1));
    EXPECT_EQ(miv->Float(BatchRegister(1, 1)), 1.0F);
    EXPECT_EQ(ReadStarts().front(), reg::kFirstBatchSetup) << "the batch group is read back";

    // Without reopening, the label and rows 5 and 7 follow the new mode, and row 7's unit is the
    // model's unit for the fine value slot.
    EXPECT_EQ(Text(&dialog, kRow4Label), QStringLiteral("Coarse output no:"));
    EXPECT_TRUE(Shown(&dialog, kRow5Value));
    EXPECT_TRUE(Shown(&dialog, kRow7Value));
    EXPECT_EQ(Text(&dialog, kRow7Unit),
              QString::fromStdString(
                  model.GetUnit({SlotGroup::Batch, miv_batch::Slot(1, miv_batch::kFineValue)})));
    dialog.accept();
}

TEST_F(MivBatchActivityDialogTest, NameIsWrittenToTheActivityTextAndReadBack) {
    miv->SetFloat(BatchRegister(4, 0), 9.0F); // manual
    // Activity 4 is made manual and the batch group re-read before the dialog opens, so its layout
    // is the manual one.
    ASSERT_EQ(model.ReadBatch(false, false, kNoOwner), 1);
    CMivSetUpBatchActivityDialog dialog(comm, model, 4, true);
    dialog.show();
    test::OnNextModal<CStringDataToInstr>([](CStringDataToInstr* entry) {
        EXPECT_EQ(entry->windowTitle(), QStringLiteral("4: Activity name:"));
        FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("Mixer"));
        entry->accept();
    });
    FindControl<QPushButton>(&dialog, kNameButton)->click();
    // String slot 3 at six registers per slot, the entry that the model reads back as
    // SlotGroup::String index 3.
    const int nameRegister = reg::kFirstStringSetup + 6 * 3;
    ASSERT_FALSE(miv->Writes().empty());
    EXPECT_EQ(miv->Writes().back().reg, nameRegister);
    // Only the first five characters are compared against the typed name.
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 3}).substr(0, 5), "Mixer")
        << "strings read back";
    EXPECT_EQ(Text(&dialog, kNameValue), QStringLiteral("Mixer"));
    dialog.accept();
}

TEST_F(MivBatchActivityDialogTest, ShowModeReadsOneGroupPerTickAndDashesOnFailure) {
    CMivSetUpBatchActivityDialog dialog(comm, model, 1, false);
    dialog.show();
    // In show mode the dialog refreshes on its own and hides the ">>" buttons.
    EXPECT_TRUE(dialog.IsRefreshing());
    EXPECT_FALSE(Shown(&dialog, kModeButton)) << "no >> in show mode";
    EXPECT_FALSE(Shown(&dialog, kNameButton));

    // Step by step: normal, batch, special (none here: nothing read), text parameters.
    const std::vector<int> expected[] = {
        {41000, 41100, 41200, 41300}, {41400, 41500, 41600, 41700}, {}, {reg::kFirstStringSetup}};
    // Each OnTimer call reads one group, checked by the first register of each read. The normal
    // and batch groups come in four reads at 100-register steps, and the special group reads
    // nothing.
    for (const auto& starts : expected) {
        miv->ClearLog();
        dialog.OnTimer();
        EXPECT_EQ(ReadStarts(), starts);
    }
    EXPECT_EQ(Text(&dialog, kRow4Value), QString::fromStdString(model.GetValueText(
                                             {SlotGroup::Batch, miv_batch::Slot(1, 2)})));
    // A silent instrument fails the next read. The cycle has wrapped to the normal group, whose
    // values turn to dashes while labels keep their text.
    bus.SetSilent(kAddress, true);
    dialog.OnTimer(); // the normal group again
    EXPECT_EQ(Text(&dialog, kRow4Value), QStringLiteral("----------"));
    EXPECT_EQ(Text(&dialog, kRow4Label), QStringLiteral("Output no:")) << "labels stay";
    dialog.accept();
    // Accepting the dialog stops its refresh.
    EXPECT_FALSE(dialog.IsRefreshing());
}

// The dialog keeps its width and its columns whatever the activity lays out: the rows shown
// stand one under the other without a gap where a row is hidden, and each value shows whole.
TEST_F(MivBatchActivityDialogTest, KeepsItsWidthAndColumnsWhateverTheLayout) {
    struct Case {
        const char* what;
        float type;        // position 0
        float mode;        // position 1: 0 one phase
        float acknowledge; // position 14: 0 no test
    };
    const Case cases[] = {
        {"weigh in, one phase, no test", 1, 0, 0},
        {"weigh in, fine and coarse, acknowledged", 1, 1, 1},
        {"pulse batching", 10, 1, 1},
        {"timer with output, acknowledged", 6, 0, 1},
        {"manual", 9, 0, 0},
        {"not used", 0, 0, 0},
        {"weigh in again", 1, 0, 0},
    };
    // Built and shown once, so geometries are real. Each case then changes the instrument and
    // refreshes the same dialog.
    CMivSetUpBatchActivityDialog dialog(comm, model, 1, true);
    dialog.show();
    int width = -1;
    QRect firstValue;
    int buttonX = -1;
    for (const Case& c : cases) {
        miv->SetFloat(BatchRegister(1, 0), c.type);
        miv->SetFloat(BatchRegister(1, 1), c.mode);
        miv->SetFloat(BatchRegister(1, 14), c.acknowledge);
        // Refresh re-reads the instrument; processEvents lets the layout settle before geometry is
        // read.
        dialog.Refresh(true, false);
        QApplication::processEvents();
        // The first case's width becomes the reference for every later case.
        if (width < 0)
            width = dialog.width();
        EXPECT_EQ(dialog.width(), width) << c.what;
        test::Screenshot(&dialog, (std::string("batch_activity_") + c.what).c_str());
        int previousTop = -1;
        // pitch is the step between the first two visible rows. Each later visible row must sit
        // one pitch below the previous one, so a hidden row leaves no gap.
        int pitch = -1;
        for (const ActivityRowDef& row : kActivityRows) {
            auto* value = FindControl<QLineEdit>(&dialog, row.valueId);
            auto* label = FindControl<QLabel>(&dialog, row.labelId);
            // A hidden value must have a hidden label; the row is then skipped for placement.
            if (!value->isVisible()) {
                EXPECT_FALSE(label->isVisible()) << c.what << ": label " << row.labelId;
                continue;
            }
            const QRect at = value->geometry();
            // Set once by the first visible value and kept across cases, so x and width must match
            // between layouts, not only within one.
            if (firstValue.isNull())
                firstValue = at;
            EXPECT_EQ(at.x(), firstValue.x()) << c.what << ": value " << row.valueId;
            EXPECT_EQ(at.width(), firstValue.width()) << c.what << ": value " << row.valueId;
            const auto* button = FindControl<QPushButton>(&dialog, row.buttonId);
            if (buttonX < 0)
                buttonX = button->geometry().x();
            EXPECT_EQ(button->geometry().x(), buttonX) << c.what << ": button " << row.buttonId;
            // The text's width plus 8 pixels must fit in the field, so no value is cut.
            EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()) + 8, at.width())
                << c.what << ": " << value->text().toStdString();
            if (previousTop >= 0) {
                if (pitch < 0)
                    pitch = at.y() - previousTop;
                EXPECT_EQ(at.y() - previousTop, pitch) << c.what << ": gap above " << row.valueId;
            }
            previousTop = at.y();
        }
    }
    dialog.accept();
}

} // namespace
} // namespace pondix
