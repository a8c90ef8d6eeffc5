/*
 * Drives the float, choice and text value dialogs offscreen against a simulated weighing
 * instrument on a simulated line. The fixture puts one instrument at address 4, with a
 * three-position choice register in a writable area of its own. Each test builds a dialog on comm,
 * calls Init with address, register and caption, shows it, edits controls found by id and presses
 * OK. It then checks the instrument's registers and write log, the line's exchange list, and the
 * prompter's prompts and texts. A refused value is therefore checked both for its message and for
 * the absence of any write.
 */
#include "instrument/instrument_types.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/string_data_to_instr_dialog.h"

#include "sim_line_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pondix {
namespace {

// Every dialog in this file addresses this one instrument; SetUp places the simulated instrument
// at it.
constexpr int kAddress = 4;
// Registers of the simulator's own map: the float dialogs write the first level, the text dialogs
// the scratch block.
constexpr int kLevel1 = sim::reg::kLevel1;
constexpr int kScratch = sim::reg::kScratch;

// A choice parameter of three positions in a writable area of its own.
constexpr int kChoiceRegister = 45001;
constexpr int kFirstChoiceText = 10200; // eleven texts, 10200-10210
// Inclusive last text id, so the dialog's list holds 10210 - 10200 + 1 = 11 lines, more than the
// instrument's three positions; that is how the tests reach a position the instrument refuses.
constexpr int kLastChoiceText = 10210;

// Adds the instrument under test to the base fixture's simulated line and gives the tests a way to
// press OK.
class ValueDialogsTest : public test::SimLineFixture {
protected:
    // The base SetUp runs first so the bus exists before the instrument is added. The choice
    // register gets a two-register writable area, three positions and the current position 1.0.
    // ClearLog comes last, so Writes() and the log show only what a test's dialog sends.
    void SetUp() override {
        SimLineFixture::SetUp();
        orv = bus.Add(kAddress, sim::MakeWeighingInstrument("orv3", kAddress));
        orv->DefineArea(kChoiceRegister, 2, true);
        orv->AddChoice(kChoiceRegister, 3);
        orv->SetFloat(kChoiceRegister, 1.0F);
        orv->ClearLog();
    }

    // Presses the button with control id 1 by a real mouse click, so the dialog's own OK handling
    // runs. A failing ASSERT_NE returns only from this helper; the calling test goes on after the
    // failure is recorded.
    template <class Dialog> void ClickOk(Dialog& dialog) {
        auto* ok = FindControl<QPushButton>(&dialog, 1);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // Kept so tests can read the instrument's registers and write log after a dialog acts.
    std::shared_ptr<sim::WeighingInstrument> orv;
};

TEST_F(ValueDialogsTest, NumberIsCheckedBeforeItIsWritten) {
    CFloatValueToInstr dialog(comm);
    dialog.Init(kAddress, kLevel1, "Level 1", "100.0", 0);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* entry = FindControl<QLineEdit>(&dialog, ctl::kValueEntry);
    EXPECT_EQ(dialog.windowTitle(), "Level 1");
    EXPECT_EQ(entry->text(), "100.0");

    // Inputs the dialog refuses by itself, each with the string-table id of the single message it
    // must show. A trailing blank is refused, while leading blanks are accepted further down.
    const struct {
        const char* text;
        int message;
    } refused[] = {{"12,5", 4000}, {"1e9", 4001},  {"12.5 ", 4000},
                   {"", 4000},     {"0x10", 4000}, {"1e-50", 4001}};
    // Each refusal must show exactly one text, keep the dialog open and put focus back in the
    // entry.
    for (const auto& c : refused) {
        entry->setText(c.text);
        ClickOk(dialog);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(c.message)}) << c.text;
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        EXPECT_TRUE(entry->hasFocus()) << c.text;
    }
    // None of the six refusals reached the line, so the number is checked before any write is
    // tried.
    EXPECT_TRUE(line.Exchanges().empty());

    entry->setText("  12.5");
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FLOAT_EQ(orv->Level(1), 12.5F);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ValueDialogsTest, RefusedNumberKeepsTheDialogOpenWithTheInstrumentsReason) {
    CFloatValueToInstr dialog(comm);
    dialog.Init(kAddress, kLevel1, "Level 1", "0", 0);
    dialog.show();
    const float before = orv->Level(1);
    auto* entry = FindControl<QLineEdit>(&dialog, ctl::kValueEntry);
    // Values the instrument itself refuses, each with the command error code it answers. The
    // dialog shows that code's text as a prompt owned by the dialog and stays open, and the level
    // keeps its earlier value.
    const struct {
        const char* text;
        std::uint16_t code;
    } cases[] = {{"2000", 101}, {"-2000", 102}};
    for (const auto& c : cases) {
        entry->setText(c.text);
        ClickOk(dialog);
        ASSERT_EQ(prompter.Prompts().size(), 1U) << c.text;
        EXPECT_EQ(prompter.Prompts()[0].text, CommandErrorText(c.code)) << c.text;
        EXPECT_EQ(prompter.Prompts()[0].owner, ToOwnerHandle(&dialog));
        // Cleared for each case, so the size check of 1 holds for the next value too.
        prompter.Clear();
        EXPECT_TRUE(dialog.isVisible()) << c.text;
    }
    EXPECT_EQ(orv->Level(1), before);
    entry->setText("750");
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FLOAT_EQ(orv->Level(1), 750.0F);
}

TEST_F(ValueDialogsTest, LongTimeoutMakesTheWriteSingleShot) {
    CFloatValueToInstr dialog(comm);
    // A timeout argument of 1000, against 0 in the other tests. The silence fault covers five
    // exchanges, more than a single write uses, so any retry would show as an extra exchange.
    dialog.Init(kAddress, kLevel1, "Level 1", "5", 1000);
    dialog.show();
    bus.InjectFault(sim::Fault::Silence(), 5);
    // The question asked after the silent exchange is answered Cancel. The line then holds one
    // exchange, so the write was sent once, and the dialog stays open.
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    ClickOk(dialog);
    EXPECT_EQ(line.Exchanges().size(), 1U);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ValueDialogsTest, ChoiceShowsTheRangeAndWritesThePosition) {
    CChoiceSetUp dialog(comm);
    // Current position 2 selects the third line. The list holds all eleven texts although the
    // instrument accepts only three positions.
    dialog.Init(kAddress, kChoiceRegister, "Filter:", kFirstChoiceText, kLastChoiceText, 2, "");
    dialog.show();
    auto* list = FindControl<QComboBox>(&dialog, ctl::kChoiceList);
    EXPECT_EQ(dialog.windowTitle(), "Filter:");
    ASSERT_EQ(list->count(), 11);
    EXPECT_EQ(list->itemText(0).toStdString(), LoadString(kFirstChoiceText));
    EXPECT_EQ(list->itemText(10).toStdString(), LoadString(kLastChoiceText));
    EXPECT_EQ(list->currentIndex(), 2);

    // Position 5 is beyond the instrument's three choices: refused with 106, the dialog stays.
    list->setCurrentIndex(5);
    ClickOk(dialog);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{CommandErrorText(106)});
    EXPECT_TRUE(dialog.isVisible());
    // Still the 1.0 set in SetUp: the refused position was not stored.
    EXPECT_EQ(orv->Float(kChoiceRegister), 1.0F);

    list->setCurrentIndex(0);
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The position is written as a float equal to the list index, and SelectedIndex reports the
    // same index.
    EXPECT_EQ(orv->Float(kChoiceRegister), 0.0F);
    EXPECT_EQ(dialog.SelectedIndex(), 0);
}

// A slot never read has an index outside the list: nothing is selected, and nothing may be
// written until the user picks a line.
TEST_F(ValueDialogsTest, ChoiceWithoutSelectionWritesNothing) {
    CChoiceSetUp dialog(comm);
    // An index far outside the eleven lines leaves the combo box at -1 and OK disabled.
    dialog.Init(kAddress, kChoiceRegister, "Filter:", kFirstChoiceText, kLastChoiceText, 9999999,
                "");
    dialog.show();
    auto* list = FindControl<QComboBox>(&dialog, ctl::kChoiceList);
    auto* ok = FindControl<QPushButton>(&dialog, 1);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(ok->isEnabled());
    dialog.accept(); // as if OK got through anyway
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(line.Exchanges().empty());
    // Neither the line nor the instrument's log saw anything after the forced accept.
    EXPECT_TRUE(orv->Writes().empty());

    list->setCurrentIndex(2);
    EXPECT_TRUE(ok->isEnabled());
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(orv->Float(kChoiceRegister), 2.0F);
}

TEST_F(ValueDialogsTest, ChoiceWarningDeclinedClosesWithoutWriting) {
    const std::string warning = LoadString(10656);
    // Each answer gets a fresh dialog. The warning comes as a Yes/No question with the warning
    // icon and the application title. The dialog ends Accepted either way, and only Yes writes
    // position 2.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        CChoiceSetUp dialog(comm);
        dialog.Init(kAddress, kChoiceRegister, "Calibration type:", kFirstChoiceText,
                    kLastChoiceText, 1, warning);
        dialog.show();
        FindControl<QComboBox>(&dialog, ctl::kChoiceList)->setCurrentIndex(2);
        prompter.ExpectQuestion(answer);
        ClickOk(dialog);
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        const Prompt& asked = prompter.Prompts()[0];
        EXPECT_EQ(asked.text, warning);
        EXPECT_EQ(asked.icon, PromptIcon::Warning);
        EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
        EXPECT_EQ(asked.caption, PromptCaption::AppTitle);
        prompter.Clear();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(orv->Float(kChoiceRegister), answer == PromptAnswer::Yes ? 2.0F : 1.0F);
    }
}

TEST_F(ValueDialogsTest, TextIsWrittenBlankPaddedIntoTheWholeBlock) {
    CStringDataToInstr dialog(comm);
    dialog.Init(kAddress, kScratch, "Name", "OLD", 6);
    dialog.show();
    auto* entry = FindControl<QLineEdit>(&dialog, ctl::kValueEntry);
    // Six registers of two bytes give a block of 12 characters, so typing 14 characters keeps only
    // the first 12.
    EXPECT_EQ(entry->maxLength(), 12);
    entry->clear();
    QTest::keyClicks(entry, "ABCDEFGHIJKLMN");
    EXPECT_EQ(entry->text(), "ABCDEFGHIJKL");
    entry->setText("ABC");
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    const auto writes = orv->Writes();
    // One write covers the whole six-register block, not only the two registers that three
    // characters need.
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0].reg, kScratch);
    EXPECT_EQ(writes[0].values,
              (std::vector<std::uint16_t>{0x4142, 0x4320, 0x2020, 0x2020, 0x2020, 0x2020}));
}

TEST_F(ValueDialogsTest, RefusedTextIsExplainedAndTheDialogClosesAnyway) {
    // The instrument answers writes to the scratch block with code 161. Unlike the float dialog,
    // this dialog shows that code's text and still closes with Accepted.
    orv->RefuseWrites(kScratch, 161);
    CStringDataToInstr dialog(comm);
    dialog.Init(kAddress, kScratch, "Name", "ABC", 4);
    dialog.show();
    ClickOk(dialog);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{CommandErrorText(161)});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace pondix
