// OK in edit mode asks "Save changes and exit set-up ?" before the shown page is left: a No keeps
// the page as it was (its live values go on, a forced output stays forced and shown so), and a
// save the instrument refuses brings the page back to life. Against the simulated ORV 3, ZUN 3 and
// MIV 3 (whose save the instrument checks first, with a warning of its own).
#include "instrument/registers.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/choice_setup_dialog.h"
#include "setup_sheet_fixture.h"
#include "sim/miv_instrument.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

namespace pondix {
namespace {

// Control ids of the Diagnostics page: digital input 1, test relay 1 and its ">>".
constexpr int kDigitalInput1Value = 1103;
constexpr int kTestRelay1Value = 1105;
constexpr int kTestRelay1Button = 1059;

class SetUpSheetOkQuestionTest : public test::SetUpSheetFixture {
protected:
    static CSetUpPropPage* Show(CSetUpPropSheet* sheet, const char* pageName) {
        CSetUpPropPage* page = Page(sheet, pageName);
        EXPECT_NE(page, nullptr) << pageName;
        EXPECT_TRUE(sheet->SetActivePage(sheet->Tabs()->indexOf(page)));
        return page;
    }
    bool WaitForText(QWidget* page, int id, const QString& text) {
        return QTest::qWaitFor([&] { return Text(page, id).trimmed() == text; }, kWaitMs);
    }
    static QString On() { return QString::fromStdString(LoadString(str::kOn)); }
};

TEST_F(SetUpSheetOkQuestionTest, NoOnTheCalibrationPageKeepsTheLiveValuesComing) {
    auto orv = bus.Add(1, sim::MakeWeighingInstrument("orv3", 1));
    orv->SetNoise(0);
    orv->SetWeight(250.0);
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        CSetUpPropPage* page = Show(sheet, "COrvSetUpCalibPropPage");
        ASSERT_TRUE(WaitForText(page, ctl::kLiveGross, QStringLiteral("250.0")));

        prompter.ExpectQuestion(PromptAnswer::No);
        sheet->OkButton()->click();
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(str::kSaveAndExitQuestion)});
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->ActivePage(), page);
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kCalibrationLiveMs);
        orv->SetWeight(300.0);
        EXPECT_TRUE(WaitForText(page, ctl::kLiveGross, QStringLiteral("300.0")))
            << "the live gross weight froze after No";
        EXPECT_EQ(Text(page, ctl::kLiveSignal).trimmed(), QStringLiteral("0.6000"));

        // A save the instrument refuses keeps the sheet, and the page goes on as before.
        orv->RefuseSave(41011);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
        ASSERT_TRUE(sheet->isVisible());
        orv->SetWeight(350.0);
        EXPECT_TRUE(WaitForText(page, ctl::kLiveGross, QStringLiteral("350.0")))
            << "the live gross weight froze after a refused save";
        orv->RefuseSave(0);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
        EXPECT_FALSE(page->IsRefreshing()) << "the page is left once the sheet closes";
    });
    EXPECT_EQ(Coils(1), (std::vector<int>{100, 102, 102}));
}

TEST_F(SetUpSheetOkQuestionTest, NoOnTheDiagnosticsPageKeepsTheRelayForcedAndShown) {
    auto zun = bus.Add(4, sim::MakeWeighingInstrument("zun3", 4));
    RunZunSheet(4, true, [&](CZunSetUpPropSheet* sheet) {
        CSetUpPropPage* page = Show(sheet, "CZunSetUpDiagPropPage");
        test::OnNextModal<CChoiceSetUp>([](CChoiceSetUp* choice) {
            FindControl<QComboBox>(choice, ctl::kChoiceList)->setCurrentIndex(1);
            choice->accept();
        });
        Button(page, kTestRelay1Button)->click();
        ASSERT_TRUE(WaitForText(page, kTestRelay1Value, On()));

        zun->ClearLog();
        prompter.ExpectQuestion(PromptAnswer::No);
        sheet->OkButton()->click();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(zun->Writes().empty()) << "No wrote to the test registers";
        EXPECT_EQ(zun->Float(reg::kTestRelay1), 1.0F);
        EXPECT_EQ(Text(page, kTestRelay1Value), On());
        zun->SetDigitalInput(1, true);
        EXPECT_TRUE(WaitForText(page, kDigitalInput1Value, On()))
            << "the Diagnostics page stopped reading after No";
        EXPECT_EQ(Text(page, kTestRelay1Value), On());

        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    EXPECT_EQ(zun->Float(reg::kTestRelay1), 0.0F) << "saving ends the forcing";
    EXPECT_EQ(Coils(4), std::vector<int>{102}) << "the log was cleared after entering";
}

TEST_F(SetUpSheetOkQuestionTest, NoToTheSaveCheckWarningKeepsTheLiveValuesComing) {
    auto miv = sim::MakeMivInstrument(3);
    bus.Add(3, miv);
    miv->SetNoise(0);
    miv->SetSwing(0.0, 1000);
    miv->SetWeight(100.0);
    miv->SetSaveCheckResult(168); // calibration not finished
    RunMivSheet(3, true, false, [&](CMivSetUpPropSheet* sheet) {
        CSetUpPropPage* page = Show(sheet, "CMivSetUpCalibPropPage");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Text(page, ctl::kLiveGross).contains("100"); }, kWaitMs));
        prompter.ExpectQuestion(PromptAnswer::Yes); // save and exit?
        prompter.ExpectQuestion(PromptAnswer::No);  // the instrument's warning
        sheet->OkButton()->click();
        EXPECT_EQ(TakeTexts().size(), 2U);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kCalibrationLiveMs);
        miv->SetWeight(200.0);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Text(page, ctl::kLiveGross).contains("200"); }, kWaitMs))
            << "the live gross weight froze after No";
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
    EXPECT_EQ(Coils(3), (std::vector<int>{100, 105, 103}));
}

} // namespace
} // namespace pondix
