// Calibration, analogue output adjustment, the shunt entry and the Diagnostics page against the
// simulated ORV 3: what the instrument is sent, how long it is given, and what the pages show.
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "screenshot.h"
#include "setup/analog_outp_adjust_dialog.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/shunt_calib_input_dialog.h"
#include "setup_sheet_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <string>
#include <vector>

namespace pondix {
namespace {

// Register of slot 0. Each slot takes two registers because a value travels as a 32-bit float in
// two 16-bit words (see FloatWrites), so SlotRegister(44) is 41000 + 88 = 41088.
constexpr int kFirstNormal = 41000;
constexpr int SlotRegister(int slot) {
    return kFirstNormal + 2 * slot;
}
// Tab indices passed to SetActivePage.
constexpr int kCalibrationTab = 4;
constexpr int kDiagnosticsTab = 5;
// Class names that Page uses to find a page of the sheet.
constexpr const char* kCalibPage = "COrvSetUpCalibPropPage";
constexpr const char* kDiagPage = "COrvSetUpDiagPropPage";
// What a page shows in place of a value it has no valid reading for.
const QString kDashes = QStringLiteral("----------");
// Test output registers, two apart because each holds a float. Leaving the Diagnostics page writes
// 0.0 to them in this order.
constexpr int kTestRelay1 = 41364;
constexpr int kTestRelay2 = 41366;
constexpr int kTestAnalogue = 41368;

class OrvCalibrationTest : public test::SetUpSheetFixture {
protected:
    // The base fixture runs first so that bus exists. The simulated ORV 3 sits at address 1 with
    // noise off, so shown values are exact strings such as "250.0".
    void SetUp() override {
        SetUpSheetFixture::SetUp();
        orv = bus.Add(1, sim::MakeWeighingInstrument("orv3", 1));
        orv->SetNoise(0);
        orv->SetWeight(250.0);
    }
    // The registers written, in order, with the first value as a float.
    std::vector<std::pair<int, float>> FloatWrites() const {
        std::vector<std::pair<int, float>> writes;
        // Rebuilds the float from its two words, first word high. For example, 5.0F has the bits
        // 0x40A00000, so it arrives as 0x40A0 and then 0x0000.
        for (const auto& write : orv->Writes()) {
            const auto high = static_cast<std::uint32_t>(write.values.at(0)) << 16;
            const std::uint32_t bits = high | write.values.at(1);
            float value = 0.0F;
            // memcpy reads the assembled bit pattern as a float without a type-punning cast.
            std::memcpy(&value, &bits, sizeof value);
            writes.emplace_back(write.reg, value);
        }
        return writes;
    }
    // Counts requests whose second byte is 0x10 and whose bytes 2 and 3, read high first and added
    // to 40001, name reg. For example, 41364 matches 0x05 0x53, since 40001 + 0x0553 = 41364.
    int RequestsTo(int reg) const {
        int count = 0;
        for (const auto& exchange : line.Exchanges()) {
            const auto& r = exchange.request;
            // The size check comes first so that bytes 1 to 3 exist before they are read.
            if (r.size() > 3 && r[1] == 0x10 && 40001 + (r[2] << 8 | r[3]) == reg)
                ++count;
        }
        return count;
    }

    // The instrument the bus holds at address 1. Tests set its values and read its logs of reads,
    // writes and coils.
    std::shared_ptr<sim::WeighingInstrument> orv;
};

// Data sheet layout (the delivered method): Set zero is row 8. The instrument takes 10 s to set
// zero; the entry starts at 0.0, is sent once and waited for.
TEST_F(OrvCalibrationTest, SetZeroStartsAtZeroAndWaitsForASlowAnswerInOneAttempt) {
    // The answer to set zero now takes 10 s. The test expects one request and no error prompt, so
    // the page must wait that long rather than retry.
    orv->SetCalibrationDelay(10'000);
    // A third argument of true opens the sheet in edit set-up (the title then says Edit set-up);
    // false opens show set-up.
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        // In edit mode the Calibration page refreshes at the live-value rate.
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kCalibrationLiveMs);
        // In remote set-up the live values come in, and the Set zero row shows the gross weight.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Text(page, ctl::kLiveGross).trimmed() == "250.0"; }, kWaitMs));
        // The Set zero row's value field mirrors the live gross weight.
        EXPECT_EQ(Text(page, 1080).trimmed(), QStringLiteral("250.0"));
        // The signal is 2 mV/V x 250 / 1000 = 0.5 at the simulated rated output.
        EXPECT_EQ(Text(page, ctl::kLiveSignal).trimmed(), QStringLiteral("0.5000"));
        EXPECT_EQ(Text(page, 1101), QString::fromStdString(LoadString(12068)));

        // Both logs are cleared so the counts below cover only the Set zero click.
        line.ClearExchanges();
        orv->ClearLog();
        // Queued before the click, because the click opens the entry modally and returns only once
        // the entry is closed and the write answered.
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            EXPECT_EQ(FindControl<QLineEdit>(entry, ctl::kValueEntry)->text(), "0.0");
            entry->accept();
        });
        Button(page, 1079)->click();
        // SlotRegister(44) is 41088. Exactly one write request means the 10 s answer caused no
        // retry.
        EXPECT_EQ(RequestsTo(SlotRegister(44)), 1);
        ASSERT_FALSE(orv->Writes().empty());
        EXPECT_TRUE(orv->Writes().front().accepted);
        EXPECT_TRUE(prompter.Prompts().empty()) << "a 10 s answer is no error";
        // With zero set at the weight on the scale, the gross reading drops to 0.0.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(page, ctl::kLiveGross).trimmed() == "0.0"; },
                                    kWaitMs));
        EXPECT_EQ(Text(page, 1084), QStringLiteral("250.00")) << "zero offset read back";

        // A status other than remote set-up: the live values are dashes.
        orv->SetStatus(6);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Text(page, ctl::kLiveGross) == kDashes; }, kWaitMs));
        EXPECT_EQ(Text(page, ctl::kLiveSignal), kDashes);
        // Status 0, as at the start, brings back the state in which the live values showed.
        orv->SetStatus(0);
        // The answer must be queued before OK, because the click asks the question before it
        // returns.
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    // Read after the sheet closed: the stored zero is the 250 that was on the scale when Set zero
    // ran.
    EXPECT_NEAR(orv->CalibrationZero(), 250.0, 1e-3);
}

// Deadweight: the method is chosen (after the question), the rows follow, and a calibration point
// makes the instrument store the signal it measures; a zero offset then closes the points.
TEST_F(OrvCalibrationTest, DeadweightPointStoresTheMeasuredSignal) {
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        // The prompter answers the question first. The queued action then picks index 1 in the
        // method list, which the page names Deadweight.
        prompter.ExpectQuestion(PromptAnswer::Yes); // "start a new calibration?"
        test::OnNextModal<CChoiceSetUp>([](CChoiceSetUp* choice) {
            FindControl<QComboBox>(choice, ctl::kChoiceList)->setCurrentIndex(1);
            choice->accept();
        });
        // One click on the method row's button runs the question and then the choice dialog.
        Button(page, 1041)->click();
        EXPECT_EQ(Text(page, 1038), QStringLiteral("Deadweight"));
        EXPECT_FALSE(Button(page, 1064)->isVisible()) << "signals are measured, not typed";
        EXPECT_FALSE(FindControl<QLineEdit>(page, 1077)->isVisible()) << "row 7 unused";

        // Doubling the load makes the signal the instrument measures 1.0 mV/V.
        orv->SetWeight(500.0);
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            EXPECT_EQ(entry->windowTitle().toStdString(), LoadString(12027));
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("500"));
            entry->accept();
        });
        Button(page, 1058)->click();
        // SlotRegister(42) is 41084. The typed 500 is the load, while the stored value is the
        // signal measured under it.
        EXPECT_EQ(orv->Float(SlotRegister(42)), 1.0F) << "2 mV/V x 500 / 1000";
        EXPECT_TRUE(Button(page, 1058)->isEnabled());

        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("0.5"));
            entry->accept();
        });
        Button(page, 1073)->click(); // zero offset
        // Once the zero offset is entered, the point buttons are disabled.
        EXPECT_FALSE(Button(page, 1058)->isEnabled());
        EXPECT_FALSE(Button(page, 1061)->isEnabled());
        EXPECT_TRUE(Button(page, 1070)->isEnabled()) << "set zero stays";
        prompter.ExpectQuestion(PromptAnswer::Yes); // leave without saving
        sheet->CancelButton()->click();
    });
}

TEST_F(OrvCalibrationTest, ShowModeShowsDashesForTheLiveValuesAndNoButtons) {
    RunSheet(1, 1, false, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        // Show mode uses its own refresh interval, not the live-value one.
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kShowModeRefreshMs);
        EXPECT_EQ(Text(page, ctl::kLiveGross), kDashes);
        EXPECT_EQ(Text(page, 1080), kDashes) << "the Set zero row shows the live gross weight";
        // The conversion factor is still read from the instrument in show mode.
        EXPECT_EQ(Text(page, 1059), QStringLiteral("1.00000")) << "conversion factor";
        EXPECT_FALSE(Button(page, 1058)->isVisible());
        sheet->OkButton()->click();
    });
}

// The Calibration page is laid out once, from the widest texts it can show: its first showing and
// a change of method move nothing, and the live values stand in the value column, as wide as the
// values below them.
TEST_F(OrvCalibrationTest, PageKeepsItsSizeAndColumnsAcrossMethods) {
    // The rows' value fields, then their buttons, then the two live fields. Places records a
    // rectangle for each.
    const std::vector<int> ids = {1059,
                                  1062,
                                  1065,
                                  1068,
                                  1071,
                                  1074,
                                  1077,
                                  1080,
                                  1084,
                                  1058,
                                  1061,
                                  1064,
                                  1067,
                                  1070,
                                  1073,
                                  1076,
                                  1079,
                                  1083,
                                  ctl::kLiveGross,
                                  ctl::kLiveSignal};
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        // Events are processed so the sheet has its final size before that size is taken as the
        // reference.
        QApplication::processEvents();
        const QSize size = sheet->size();
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        QApplication::processEvents();
        EXPECT_EQ(sheet->size(), size) << "the page's first showing";
        // The data-sheet layout is the reference that every later method is compared with.
        const std::map<int, QRect> dataSheet = Places(page, ids);
        const QRect firstValue = dataSheet.at(1059);
        // The live fields share the first value field's x and width, so they line up with the
        // value column.
        for (const int live : {ctl::kLiveGross, ctl::kLiveSignal}) {
            EXPECT_EQ(dataSheet.at(live).x(), firstValue.x()) << live;
            EXPECT_EQ(dataSheet.at(live).width(), firstValue.width()) << live;
        }
        // Method codes are written to SlotRegister(32) = 41064. The last entry returns to the data
        // sheet, so the page ends where it started.
        const std::pair<float, const char*> methods[] = {
            {1.0F, "deadweight"}, {2.0F, "table"}, {0.0F, "data sheet again"}};
        for (const auto& [method, what] : methods) {
            orv->SetFloat(SlotRegister(32), method);
            // The page is updated directly so the check does not depend on its timer.
            page->UpdatePage(true, false);
            QApplication::processEvents();
            EXPECT_EQ(sheet->size(), size) << what;
            ExpectSamePlaces(dataSheet, Places(page, ids), what);
            // One screenshot per method, named orv_calibration_ plus the method's label.
            test::Screenshot(sheet, (std::string("orv_calibration_") + what).c_str());
        }
        prompter.ExpectQuestion(PromptAnswer::Yes); // leave without saving
        sheet->CancelButton()->click();
    });
}

// The adjustment writes its first value at once; the force register is set back to 0.0 however
// the dialog ends, and only a written value makes it end with OK.
TEST_F(OrvCalibrationTest, AnalogueAdjustReturnsOkOnlyAfterAWrite) {
    // SlotRegister(20) is 41040.
    const int lowAdjust = SlotRegister(20);
    {
        CAnalogOutpAdjust adjust(comm);
        // Takes address 1, the register to adjust, the force register that is set back at the end,
        // the label, and 5 as the value written as soon as the dialog opens.
        adjust.Init(1, lowAdjust, kTestAnalogue, "Analogue low adjust:", 5);
        test::OnNextModal<CAnalogOutpAdjust>([](CAnalogOutpAdjust* dialog) {
            auto* apply = FindControl<QPushButton>(dialog, ctl::kApplyNow);
            // Apply stays disabled until the entry differs from what was last written.
            EXPECT_FALSE(apply->isEnabled());
            auto* entry = FindControl<QLineEdit>(dialog, ctl::kValueEntry);
            EXPECT_EQ(entry->text(), "5");
            EXPECT_EQ(dialog->focusWidget(), entry);
            EXPECT_FALSE(entry->hasSelectedText()) << "the value opens unselected";
            // Position 1 is just after the single digit of "5".
            EXPECT_EQ(entry->cursorPosition(), 1) << "with the caret after its last digit";
            test::Screenshot(dialog, "analogue_adjust");
            entry->clear();
            QTest::keyClicks(entry, "-12");
            EXPECT_TRUE(apply->isEnabled());
            apply->click();
            EXPECT_FALSE(apply->isEnabled());
            // Closing with reject still ends in Accepted, because -12 was written.
            dialog->reject(); // Close
        });
        EXPECT_EQ(adjust.DoModal(), QDialog::Accepted);
    }
    // The opening 5, the applied -12, and the force register's 0.0 on closing, in that order.
    EXPECT_EQ(FloatWrites(), (std::vector<std::pair<int, float>>{
                                 {lowAdjust, 5.0F}, {lowAdjust, -12.0F}, {kTestAnalogue, 0.0F}}));

    orv->ClearLog();
    // A nonzero force value shows that the 0.0 write also happens on a plain close.
    orv->SetFloat(kTestAnalogue, 7.0F);
    {
        CAnalogOutpAdjust adjust(comm);
        adjust.Init(1, lowAdjust, kTestAnalogue, "Analogue low adjust:", 3);
        test::OnNextModal<CAnalogOutpAdjust>([](CAnalogOutpAdjust* dialog) { dialog->reject(); });
        // Rejected, because the value written on opening does not count as an adjustment.
        EXPECT_EQ(adjust.DoModal(), QDialog::Rejected);
    }
    EXPECT_EQ(FloatWrites(),
              (std::vector<std::pair<int, float>>{{lowAdjust, 3.0F}, {kTestAnalogue, 0.0F}}));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(OrvCalibrationTest, AnalogueAdjustRefusesANonIntegerAndStaysOpen) {
    CAnalogOutpAdjust adjust(comm);
    // SlotRegister(21) is 41042, and the opening value is 0.
    adjust.Init(1, SlotRegister(21), kTestAnalogue, "Analogue high adjust:", 0);
    test::OnNextModal<CAnalogOutpAdjust>([&](CAnalogOutpAdjust* dialog) {
        auto* entry = FindControl<QLineEdit>(dialog, ctl::kValueEntry);
        entry->setText(QStringLiteral("1.5"));
        // OK with 1.5 is refused: the dialog stays shown and gives one message.
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer."});
        entry->setText(QStringLiteral("40"));
        dialog->accept(); // OK writes a value that was not applied yet
    });
    EXPECT_EQ(adjust.DoModal(), QDialog::Accepted);
    // 40 reached 41042 through OK alone, and the force register ends at 0.0.
    EXPECT_EQ(orv->Float(SlotRegister(21)), 40.0F);
    EXPECT_EQ(orv->Float(kTestAnalogue), 0.0F);
}

TEST_F(OrvCalibrationTest, ShuntEntryRefusesWithoutAValidSignal) {
    // A status other than remote set-up, as in the data-sheet test, leaves the signal invalid.
    orv->SetStatus(6);
    CShuntCalibInput shunt(comm);
    // SlotRegister(36) is 41072, and "2.00000" is the text shown on opening.
    shunt.Init(1, SlotRegister(36), "Rated output transd. 1:", "2.00000", 0);
    test::OnNextModal<CShuntCalibInput>([&](CShuntCalibInput* dialog) {
        // The wait lets the dialog poll the status once before the click, so the refusal follows
        // from that poll.
        QTest::qWait(50); // the first status poll
        FindControl<QPushButton>(dialog, ctl::kConnectShunt)->click();
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(str::kWeightSignalNotValid)});
        dialog->reject();
    });
    EXPECT_EQ(shunt.exec(), QDialog::Rejected);
    // The refusal sends no coil command.
    EXPECT_TRUE(Coils(1).empty());
}

// In remote set-up the resistor is connected, the entry follows the measured signal, OK writes
// it and the resistor is disconnected.
TEST_F(OrvCalibrationTest, ShuntEntryWritesTheMeasuredSignalAndDisconnects) {
    // Coil 100 is the command the sheet sends on entering edit set-up. Forcing it here puts the
    // instrument into remote set-up without a sheet.
    ASSERT_EQ(orv->ForceCoil(100, true), 0);
    CShuntCalibInput shunt(comm);
    shunt.Init(1, SlotRegister(36), "Rated output transd. 1:", "2.00000", 0);
    test::OnNextModal<CShuntCalibInput>([&](CShuntCalibInput* dialog) {
        auto* entry = FindControl<QLineEdit>(dialog, ctl::kShuntEntry);
        auto* connect = FindControl<QPushButton>(dialog, ctl::kConnectShunt);
        // The click is repeated inside the wait until the dialog reports the resistor connected,
        // so a click made before the first status poll does not fail the test.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                connect->click();
                return dialog->ShuntConnected();
            },
            3000));
        EXPECT_TRUE(orv->ShuntConnected());
        EXPECT_FALSE(connect->isEnabled());
        EXPECT_TRUE(entry->isReadOnly());
        // 2 mV/V x 250 / 1000 and the resistor's 1 mV/V.
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text().trimmed() == "1.5000"; }, 3000));
        dialog->accept();
    });
    EXPECT_EQ(shunt.exec(), QDialog::Accepted);
    // OK wrote the measured 1.5 to 41072.
    EXPECT_EQ(orv->Float(SlotRegister(36)), 1.5F);
    // After the 100 forced above come the two commands the dialog sent, 12 and then 11. After them
    // the resistor is no longer connected.
    EXPECT_EQ(Coils(1), (std::vector<int>{100, 12, 11}));
    EXPECT_FALSE(orv->ShuntConnected());
    EXPECT_TRUE(prompter.Prompts().empty());
}

// The Diagnostics page reads the inputs and tests every 200 ms in both modes; leaving it sets the
// three test outputs back to 0.0, and a silent instrument stops that after the first.
TEST_F(OrvCalibrationTest, DiagnosticsShowsTheInputsAndEndsTheForcingWhenLeft) {
    // Input 2 is on, so the page shows one input Off and one On.
    orv->SetDigitalInput(2, true);
    RunSheet(1, 1, false, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(kDiagnosticsTab);
        CSetUpPropPage* page = Page(sheet, kDiagPage);
        // The Diagnostics interval holds in show mode too.
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kDiagnosticsRefreshMs);
        EXPECT_EQ(Text(page, 1103).toStdString(), LoadString(str::kOff));
        EXPECT_EQ(Text(page, 1104).toStdString(), LoadString(str::kOn));
        EXPECT_EQ(Text(page, 1053).toStdString(), "mA") << "analogue output type 3";
        EXPECT_FALSE(Button(page, 1059)->isVisible()) << "show mode";
        // The relay 2 register is set directly on the instrument, and the change appears on a
        // later refresh.
        orv->SetFloat(kTestRelay2, 1.0F);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Text(page, 1106).toStdString() == LoadString(str::kOn); }, kWaitMs));

        orv->ClearLog();
        // Leaving for tab 0 writes 0.0 to all three test outputs before SetActivePage returns, in
        // register order.
        sheet->SetActivePage(0);
        EXPECT_EQ(FloatWrites(),
                  (std::vector<std::pair<int, float>>{
                      {kTestRelay1, 0.0F}, {kTestRelay2, 0.0F}, {kTestAnalogue, 0.0F}}));

        sheet->SetActivePage(kDiagnosticsTab);
        // With the instrument silent, the inputs turn to dashes, and the page is then left while
        // the instrument is still silent.
        bus.SetSilent(1, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(page, 1103) == kDashes; }, kWaitMs));
        line.ClearExchanges();
        sheet->SetActivePage(0);
        // The first reset write goes unanswered four times, and the other two writes are never
        // sent.
        EXPECT_EQ(RequestsTo(kTestRelay1), 4) << "first attempt and 3 retries";
        EXPECT_EQ(RequestsTo(kTestRelay2), 0);
        bus.SetSilent(1, false);
        sheet->OkButton()->click();
    });
    EXPECT_TRUE(prompter.Prompts().empty()) << "the forcing reset is silent";
}

TEST_F(OrvCalibrationTest, RelayTestForcesTheRelayUntilTheSheetIsCancelled) {
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(kDiagnosticsTab);
        CSetUpPropPage* page = Page(sheet, kDiagPage);
        // The test relay button opens a choice at index 0. Picking index 1 forces the relay, which
        // is written as 1.0.
        test::OnNextModal<CChoiceSetUp>([](CChoiceSetUp* choice) {
            EXPECT_EQ(choice->windowTitle().toStdString(), LoadString(str::kTestRelay1));
            auto* list = FindControl<QComboBox>(choice, ctl::kChoiceList);
            EXPECT_EQ(list->currentIndex(), 0);
            list->setCurrentIndex(1);
            choice->accept();
        });
        // On this page 1059 is the relay 1 button, not the Calibration page's value field.
        Button(page, 1059)->click();
        EXPECT_EQ(orv->Float(kTestRelay1), 1.0F);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Text(page, 1105).toStdString() == LoadString(str::kOn); }, kWaitMs));
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
    EXPECT_EQ(orv->Float(kTestRelay1), 0.0F) << "cancelling the sheet ends the forcing too";
    // 100 on entering and 103 on leaving without saving. The forcing went through registers, not
    // coils.
    EXPECT_EQ(Coils(1), (std::vector<int>{100, 103}));
}

} // namespace
} // namespace pondix
