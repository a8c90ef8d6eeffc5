// "Check with test weights" against the simulated ORV 3: readings only once each load has
// settled, both runs in the table as the CSV writes them, the certificate's text, and a scale
// that never settles giving a reading only when the user says so.
#include "calibration/test_weight_check_dialog.h"
#include "instrument/instrument_types.h"
#include "log_file_support.h"
#include "pdf_tools.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "screenshot.h"
#include "sim_line_fixture.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::CsvFields;

// Fixture over the simulated line with one weighing instrument at address 1; each test drives the
// dialog's polling by hand on the virtual clock instead of waiting for a real timer.
class TestWeightCheckDialogTest : public test::SimLineFixture {
protected:
    // Time each PutLoad takes to settle; RunSteps expects a step whose load changed by more than
    // 1.0 to be taken no sooner than this.
    static constexpr int kSettleMs = 2000;
    // Virtual time advanced before each Poll call in place of the dialog's own timer interval.
    static constexpr int kPollMs = 200;

    void SetUp() override {
        // The simulated bus reads time from the test's virtual clock, converted from microseconds
        // to milliseconds, so settling only progresses when the test advances the clock.
        bus.SetClock([this] { return clock.NowMicros() / 1000; });
        SimLineFixture::SetUp();
        scale = bus.Add(1, sim::MakeWeighingInstrument("orv3", 1));
        // One decimal makes a division 0.1: the as-found 200.3 for a 200 load is then 3 divisions
        // off, beyond the tolerance of 2 that Enter sets.
        scale->SetDecimals(1);
        scale->SetNoise(1);
        scale->SetWeight(0.0);
    }

    // Fills the dialog's fields found by object name; the checker's name holds <, > and &, and the
    // remarks a line break, so the certificate test can look for them as typed.
    void Enter(CTestWeightCheckDialog& dialog, const char* loads) {
        dialog.findChild<QLineEdit*>("loads")->setText(QString::fromLatin1(loads));
        dialog.findChild<QDoubleSpinBox*>("tolerance")->setValue(2.0);
        dialog.findChild<QLineEdit*>("checkedBy")->setText("J. <Smith> & Co");
        dialog.findChild<QLineEdit*>("testWeights")->setText("Set M1-2026/07");
        dialog.findChild<QPlainTextEdit*>("remarks")->setPlainText("Adjusted span\nafter run 1");
    }

    // Polls as the dialog's timer does until the step's reading is taken; the time it took.
    std::int64_t PollUntilTaken(CTestWeightCheckDialog& dialog) {
        // Elapsed time is measured in milliseconds on the same virtual clock the bus uses.
        const std::int64_t start = clock.NowMicros() / 1000;
        // At most 200 polls of 200 ms, 40 s of virtual time, so a step that never settles ends the
        // loop and fails the expectation below instead of hanging.
        for (int poll = 0; poll < 200 && !dialog.Check()->StepTaken(); ++poll) {
            clock.Advance(kPollMs * 1000);
            dialog.Poll();
        }
        EXPECT_TRUE(dialog.Check()->StepTaken());
        return clock.NowMicros() / 1000 - start;
    }

    // One run: each mass put on as its step begins.
    void RunSteps(CTestWeightCheckDialog& dialog, CheckRunKind kind,
                  const std::vector<double>& masses) {
        // The weight before the run, so the first step can tell a real change of load from a
        // repeat.
        double previous = scale->Weight();
        // The first mass goes on before StartRun because starting the run begins step 0 at once.
        scale->PutLoad(masses[0], kSettleMs);
        ASSERT_TRUE(dialog.StartRun(kind));
        for (std::size_t step = 0; step < masses.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0) {
                // The new load is put on before NextStep, so the step begins while the scale is
                // still settling.
                scale->PutLoad(masses[step], kSettleMs);
                dialog.NextStep();
            }
            const std::int64_t took = PollUntilTaken(dialog);
            // Only a change of more than 1.0 must wait: 0 to 100 must take at least 2000 ms, while
            // a repeated 0 may be taken at the first poll.
            if (std::abs(masses[step] - previous) > 1.0) {
                EXPECT_GE(took, kSettleMs) << "taken only once settled";
            }
            previous = masses[step];
        }
        // One more NextStep after the last step ends the run.
        dialog.NextStep();
        EXPECT_FALSE(dialog.Running());
    }

    std::shared_ptr<sim::WeighingInstrument> scale;
};

// As found the second load reads 0.3 high (3 divisions, tolerance 2): that step fails; as left,
// after an adjustment, every step passes. The table shows what the CSV file holds, and the
// certificate names the instrument, the people and both runs.
TEST_F(TestWeightCheckDialogTest, BothRunsSideBySideInTheTableTheCsvAndTheCertificate) {
    CTestWeightCheckDialog dialog(comm, 1, kTypeOrv3, nullptr);
    dialog.resize(900, 700);
    dialog.show();
    Enter(dialog, "100 200");
    // Loads "100 200" give four steps, zero, 100, 200 and zero again; the 200.3 here is the
    // as-found error.
    RunSteps(dialog, CheckRunKind::AsFound, {0.0, 100.0, 200.3, 0.0});
    RunSteps(dialog, CheckRunKind::AsLeft, {0.0, 100.0, 200.0, 0.0});
    test::Screenshot(&dialog, "test_weight_check_dialog");

    const CheckRecord& record = dialog.Record();
    EXPECT_EQ(record.instrumentType, "ORV 3");
    EXPECT_FALSE(record.serialNumber.empty());
    ASSERT_EQ(record.asFound.size(), 4U);
    ASSERT_EQ(record.asLeft.size(), 4U);
    EXPECT_FALSE(RunPasses(record.asFound, record.tolerance));
    EXPECT_FALSE(record.asFound[2].Passes(record.tolerance)) << "3 divisions off";
    // Allows one division of noise around the 200.3 put on.
    EXPECT_NEAR(record.asFound[2].reading, 200.3, 0.1 + 1e-9);
    EXPECT_TRUE(RunPasses(record.asLeft, record.tolerance));

    const std::string dir = std::filesystem::temp_directory_path() / "pondix_check_dialog";
    std::filesystem::create_directories(dir);
    const std::string csvPath = dir + "/check.csv";
    ASSERT_TRUE(dialog.SaveCsv(csvPath));
    std::ifstream csv(csvPath);
    std::vector<std::vector<std::string>> rows;
    for (std::string text; std::getline(csv, text);)
        rows.push_back(CsvFields(text));
    const auto table = dialog.TableTexts();
    // One more line in the file than in the table: the CSV's first line is its header.
    ASSERT_EQ(rows.size(), table.size() + 1);
    for (std::size_t r = 0; r < table.size(); ++r) {
        SCOPED_TRACE(r);
        // Each data line has 10 fields; its first 8 match the table row's texts.
        ASSERT_EQ(rows[r + 1].size(), 10U);
        EXPECT_EQ(std::vector<std::string>(rows[r + 1].begin(), rows[r + 1].begin() + 8), table[r]);
    }
    // Row 2 is the as-found 200 step (rows 0 to 3 hold the as-found run), and column 6 its
    // verdict.
    EXPECT_EQ(table[2][6], "fail") << "as found, the second load";
    // Row 4 is the first as-left step, right after the four as-found rows.
    EXPECT_EQ(table[4][0], "as left");

    const QString pdf = QString::fromStdString(dir + "/check.pdf");
    ASSERT_TRUE(dialog.SavePdf(pdf.toStdString()));
    const QString text = test::PdfPageText(pdf, 1);
    for (const std::string& expected :
         {record.serialNumber, std::string("as found"), std::string("as left"),
          std::string("J. <Smith> & Co"), std::string("Set M1-2026/07"), std::string("Failed"),
          std::string("Passed"), std::string("after run 1"), std::string("200.0")})
        EXPECT_TRUE(text.contains(QString::fromStdString(expected))) << expected << "\n"
                                                                     << text.toStdString();
    const QString png = QString::fromStdString(dir + "/check");
    // Renders the certificate to check.png at 60 dpi so the picture can be kept for inspection.
    test::RunTool(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                   QStringLiteral("-singlefile"), pdf, png});
    test::KeepPicture(png + ".png", "test_weight_check_certificate");
    std::filesystem::remove_all(dir);
}

// A scale that keeps moving gives no reading by itself; "by hand" asks first, and only Yes takes
// the reading, marked unstable.
TEST_F(TestWeightCheckDialogTest, AnUnstableScaleGivesAReadingOnlyByTheUsersChoice) {
    // A scale in constant motion never counts as settled, so no step is taken by polling alone.
    scale->SetMotion(true);
    CTestWeightCheckDialog dialog(comm, 1, kTypeOrv3, nullptr);
    Enter(dialog, "50");
    ASSERT_TRUE(dialog.StartRun(CheckRunKind::AsFound));
    // 100 polls of 200 ms, 20 s of virtual time, ten times the settling time used elsewhere.
    for (int poll = 0; poll < 100; ++poll) {
        clock.Advance(kPollMs * 1000);
        dialog.Poll();
    }
    EXPECT_FALSE(dialog.Check()->StepTaken());
    // The scripted prompter answers the next question No, then Yes below; both times the same
    // question is asked.
    prompter.ExpectQuestion(PromptAnswer::No);
    dialog.TakeByHand();
    EXPECT_FALSE(dialog.Check()->StepTaken()) << "No takes nothing";
    prompter.ExpectQuestion(PromptAnswer::Yes);
    dialog.TakeByHand();
    ASSERT_TRUE(dialog.Check()->StepTaken());
    EXPECT_TRUE(dialog.Check()->Readings()[0].unstable);
    EXPECT_EQ(dialog.TableTexts().at(0).at(7), "unstable");
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(str::kCheckUnstableQuestion),
                                                     LoadString(str::kCheckUnstableQuestion)}));
}

TEST_F(TestWeightCheckDialogTest, BadEntriesAreRefusedWithTheirMessage) {
    CTestWeightCheckDialog dialog(comm, 1, kTypeOrv3, nullptr);
    // An empty list, a word, a negative load and eleven loads each give the same loads message and
    // no run.
    for (const char* loads : {"", "100 x", "-5", "1 2 3 4 5 6 7 8 9 10 11"}) {
        SCOPED_TRACE(loads);
        Enter(dialog, loads);
        EXPECT_FALSE(dialog.StartRun(CheckRunKind::AsFound));
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(str::kCheckBadLoads)});
    }
    Enter(dialog, "100");
    // With valid loads, a tolerance of zero is refused with its own message.
    dialog.findChild<QDoubleSpinBox*>("tolerance")->setValue(0.0);
    EXPECT_FALSE(dialog.StartRun(CheckRunKind::AsFound));
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(str::kCheckBadTolerance)});
    EXPECT_FALSE(dialog.Running());
}

} // namespace
} // namespace pondix
