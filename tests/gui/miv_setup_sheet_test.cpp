// The MIV set-up sheet offscreen against the simulated MIV 3: the pages the instrument's options
// and special parameters leave, the batching set-up with coils 17 and 18 and register 40162, the
// instrument's check before a save (coil 105), one set-up group per show-mode tick, the
// calibration page's marks, shunt entry and resistor, and the window's set-up buttons.
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "screenshot.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/miv_batch_activity_dialog.h"
#include "setup/shunt_calib_input_dialog.h"
#include "setup_sheet_fixture.h"
#include "sim/miv_instrument.h"
#include "windows/miv_instrument_window.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

// The bus address, which also appears in the sheet titles as "address 3".
constexpr int kAddress = 3;
// First register of the normal group. Parameter n sits at kFirstNormal + 2*n, two registers per
// float, so the operator code (n = 11) is at 41022.
constexpr int kFirstNormal = 41000;
// Index of the Calibration tab: third after General and Calib param.
constexpr int kCalibrationTab = 2;
// Page() looks the calibration page up by this class name.
constexpr const char* kCalibPage = "CMivSetUpCalibPropPage";
constexpr int kCheckCoil = 105;

class MivSetUpSheetTest : public test::SetUpSheetFixture {
protected:
    void SetUp() override {
        SetUpSheetFixture::SetUp();
        // The instrument is shared between the bus and the test, so later changes through miv
        // reach what the sheet reads.
        miv = sim::MakeMivInstrument(kAddress);
        bus.Add(kAddress, miv);
        miv->SetNoise(0);
        miv->SetSwing(0.0, 1000);
    }
    // Tab texts in page order.
    static QStringList Tabs(CMivSetUpPropSheet* sheet) {
        QStringList tabs;
        for (int i = 0; i < sheet->PageCount(); ++i)
            tabs << sheet->Tabs()->tabText(i);
        return tabs;
    }
    // The frames on the line in order: "R<first register>" for a read, "C<coil>" for a coil.
    std::vector<std::string> Frames() const {
        std::vector<std::string> frames;
        for (const auto& exchange : line.Exchanges()) {
            const auto& r = exchange.request;
            // Requests shorter than 4 bytes carry no start address and are skipped.
            if (r.size() < 4)
                continue;
            // Bytes 2 and 3 hold the start address, high byte first.
            const int at = r[2] << 8 | r[3];
            // Modbus function 0x03 reads registers and 0x05 writes one coil; other functions are
            // left out. Addresses 00 A1 give R40162, and 00 10 give C17.
            if (r[1] == 0x03)
                frames.push_back("R" + std::to_string(40001 + at));
            else if (r[1] == 0x05)
                frames.push_back("C" + std::to_string(at + 1));
        }
        return frames;
    }
    static bool Has(const std::vector<std::string>& frames, const std::string& frame) {
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    std::shared_ptr<sim::MivInstrument> miv;
};

TEST_F(MivSetUpSheetTest, OptionsAndSpecialsDecideThePages) {
    const QStringList eight = {"General",       "Calib param",       "Calibration",
                               "Communication", "Level supervision", "Inputs",
                               "Outputs",       "Analogue outputs"};
    // options is a bit set, so 3 means batching and flow rate together, Flow rate listed first.
    // One special parameter adds "Special menu" after them.
    struct Case {
        float options; // 1 batching, 2 flow rate
        bool specials;
        QStringList more; // after the eight
    } const cases[] = {
        {0, false, {}},
        {1, true, {"Batching", "Special menu"}},
        {3, false, {"Flow rate", "Batching"}},
        {2, true, {"Flow rate", "Special menu"}},
    };
    for (const Case& c : cases) {
        miv->SetOptions(c.options);
        miv->SetSpecialGroup(sim::miv_reg::kSpecialSetupOffset,
                             c.specials
                                 ? std::vector<sim::SpecialParameter>{{"Peak hold", "", 0, 0, 0, 1}}
                                 : std::vector<sim::SpecialParameter>{});
        // false opens the sheet in show mode, titled "Show set-up" and without Cancel.
        RunMivSheet(kAddress, false, false, [&](CMivSetUpPropSheet* sheet) {
            EXPECT_EQ(Tabs(sheet), eight + c.more) << c.options;
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("MIV set-up, address 3 (Show set-up)"));
            EXPECT_FALSE(sheet->CancelButton()->isVisible());
            sheet->OkButton()->click();
        });
    }
    // Coils lists the coil writes at the address; none were made across all four sheets.
    EXPECT_TRUE(Coils(kAddress).empty()) << "show mode sends nothing";
}

TEST_F(MivSetUpSheetTest, BatchingEditEntersAndLeavesBatchSetUpAroundTheBatchingPage) {
    struct Case {
        const char* what;
        float options;
        // When this register holds 1 the instrument is already in batch set-up, so coil 17 is not
        // sent to enter it.
        std::uint16_t inBatchSetUp; // 40162 before
        bool shown;
        std::vector<int> coils;
    } const cases[] = {
        {"no batching option", 0, 0, false, {17, 18}},
        {"no option, already in batch set-up", 0, 1, false, {18}},
        {"batching option", 1, 0, true, {17, 18}},
    };
    // Activity 1 weighs in; the others are not used.
    miv->SetFloat(sim::miv_reg::kFirstBatchSetup + 2 * 4, 1.0F);
    // The log and the exchanges are cleared per case, so coils and frames belong to that case
    // alone.
    for (const Case& c : cases) {
        miv->SetOptions(c.options);
        miv->SetRegister(sim::miv_reg::kBatchSetup, c.inBatchSetUp);
        miv->ClearLog();
        line.ClearExchanges();
        bool shown = false;
        // Without the batching option no nested sheet opens and DoModal does not return Accepted.
        // Coil 18 still leaves batch set-up.
        CMivSetUpPropSheet sheet(comm, kAddress, true, true);
        if (c.shown)
            test::OnNextModal<CMivSetUpPropSheet>([&](CMivSetUpPropSheet* open) {
                shown = true;
                EXPECT_EQ(Tabs(open), QStringList{"Batching"});
                EXPECT_EQ(open->windowTitle(),
                          QStringLiteral("MIV set-up, address 3 (Edit Batching set-up)"));
                EXPECT_FALSE(open->CancelButton()->isVisible());
                EXPECT_TRUE(miv->InBatchSetup());
                CSetUpPropPage* page = Page(open, "CMivSetUpBatchPropPage");
                EXPECT_EQ(Text(page, 1026), QStringLiteral("Weigh in"));
                EXPECT_EQ(Text(page, 1027), QStringLiteral("Filling")) << "activity 1's name";
                EXPECT_EQ(Text(page, 1035), QString()) << "activity 2 is not used";
                // Activity 3's ">>" opens that activity.
                test::OnNextModal<CMivSetUpBatchActivityDialog>(
                    [](CMivSetUpBatchActivityDialog* activity) {
                        EXPECT_EQ(activity->windowTitle(),
                                  QStringLiteral("Batching activity no 3"));
                        activity->reject();
                    });
                // Activity 3's ">>", answered by rejecting the activity dialog.
                Button(page, 1336)->click();
                open->OkButton()->click();
            });
        const int result = sheet.DoModal();
        EXPECT_EQ(result == QDialog::Accepted, c.shown) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(Coils(kAddress), c.coils) << c.what;
        EXPECT_FALSE(miv->InBatchSetup()) << c.what;
        const auto frames = Frames();
        ASSERT_FALSE(frames.empty());
        // 40162 is read before anything is sent; the set-up is read before coil 18.
        const auto first = std::find(frames.begin(), frames.end(), "R40162");
        ASSERT_NE(first, frames.end()) << c.what;
        EXPECT_EQ(std::find(frames.begin(), first, "C17"), first) << c.what;
        const auto leave = std::find(frames.begin(), frames.end(), "C18");
        EXPECT_NE(std::find(first, leave, "R41000"), leave) << c.what;
        // No case prompts the user.
        EXPECT_TRUE(prompter.Prompts().empty()) << c.what;
        prompter.Clear();
    }
}

TEST_F(MivSetUpSheetTest, RefusedSaveCheckShowsTheWarningAndYesSaves) {
    // The check coil reports a refusal. The first OK answers Yes to saving and No to the warning,
    // leaving the sheet open; the second answers Yes to both and saves.
    miv->SetSaveCheckResult(168);
    RunMivSheet(kAddress, true, false, [&](CMivSetUpPropSheet* sheet) {
        prompter.ExpectQuestion(PromptAnswer::Yes); // save and exit?
        prompter.ExpectQuestion(PromptAnswer::No);  // the warning
        sheet->OkButton()->click();
        EXPECT_TRUE(sheet->isVisible()) << "No keeps the sheet in remote set-up";
        ASSERT_EQ(prompter.Texts().size(), 2U);
        EXPECT_EQ(prompter.Texts()[0], LoadString(str::kSaveAndExitQuestion));
        EXPECT_NE(prompter.Texts()[1].find(LoadString(str::kCalibrationNotFinished)),
                  std::string::npos);
        // SaveWarningText builds the whole warning from the refusal code, including the
        // calibration text found above.
        EXPECT_EQ(prompter.Texts()[1], SaveWarningText(168));
        prompter.Clear();
        prompter.ExpectQuestion(PromptAnswer::Yes);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    // Coil 100 precedes the two checks, one per OK, and 102 follows only the second Yes.
    EXPECT_EQ(Coils(kAddress), (std::vector<int>{100, kCheckCoil, kCheckCoil, 102}));
    EXPECT_FALSE(miv->InRemoteSetup()) << "saved";
}

TEST_F(MivSetUpSheetTest, AFailedSaveCheckIsReportedAndAnAcceptedOneSaves) {
    struct Case {
        const char* what;
        // With silent, the instrument is removed so nothing answers. Otherwise one exception 04
        // reply is injected.
        bool silent;       // no answer at all, else exception 04 (slave failure)
        PromptAnswer then; // to the box after the question
    } const cases[] = {
        {"no answer: the line's retry box", true, PromptAnswer::Cancel},
        {"exception 04: its message", false, PromptAnswer::Ok},
    };
    RunMivSheet(kAddress, true, false, [&](CMivSetUpPropSheet* sheet) {
        for (const Case& c : cases) {
            if (c.silent)
                bus.Remove(kAddress);
            else
                bus.InjectFault(sim::Fault::Exception(4), 1, kAddress);
            prompter.ExpectQuestion(PromptAnswer::Yes); // save and exit?
            // Only the silent case asks a retry question, answered Cancel. The exception's message
            // is a plain text, yet both cases leave two texts.
            if (c.silent)
                prompter.ExpectQuestion(c.then);
            sheet->OkButton()->click();
            EXPECT_TRUE(sheet->isVisible()) << c.what;
            ASSERT_EQ(prompter.Texts().size(), 2U) << c.what;
            EXPECT_EQ(prompter.Texts()[0], LoadString(str::kSaveAndExitQuestion)) << c.what;
            EXPECT_FALSE(prompter.Texts()[1].empty()) << c.what;
            prompter.Clear();
            // The instrument returns so the next case and the final save reach it.
            if (c.silent)
                bus.Add(kAddress, miv);
        }
        const std::vector<int> before = Coils(kAddress);
        // Neither failed check led to coil 102.
        EXPECT_EQ(std::count(before.begin(), before.end(), 102), 0) << "nothing saved yet";
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    const std::vector<int> coils = Coils(kAddress);
    ASSERT_GE(coils.size(), 3U);
    // The final OK ends with a check and then the save.
    EXPECT_EQ(std::vector<int>(coils.end() - 2, coils.end()), (std::vector<int>{kCheckCoil, 102}));
    EXPECT_FALSE(miv->InRemoteSetup()) << "saved";
}

TEST_F(MivSetUpSheetTest, ShowModeReadsOneGroupPerTick) {
    RunMivSheet(kAddress, false, false, [&](CMivSetUpPropSheet* sheet) {
        CSetUpPropPage* page = Page(sheet, "CMivSetUpGeneralPropPage");
        EXPECT_EQ(page->RefreshInterval(), 500);
        // Normal, batch without strings, special without texts, strings, over and over (the
        // page's own timer may have taken a step already).
        const std::vector<std::string> cycle = {"R41000", "R41400", "R41338", "R44600"};
        // next starts out of range, so the first tick may land on any group, because the page's
        // timer may have stepped already. Later ticks must take the following group, wrapping by
        // modulo: after R41400 (index 1), R41338 is due.
        std::size_t next = cycle.size();
        for (int tick = 0; tick < 5; ++tick) {
            line.ClearExchanges();
            page->OnTimer();
            const auto frames = Frames();
            ASSERT_FALSE(frames.empty());
            const auto group = std::find(cycle.begin(), cycle.end(), frames.front());
            ASSERT_NE(group, cycle.end()) << frames.front();
            if (next < cycle.size()) {
                EXPECT_EQ(*group, cycle[next]) << tick;
            }
            next = (static_cast<std::size_t>(group - cycle.begin()) + 1) % cycle.size();
            // Only the tick's own group may be read. R42338 never equals a cycle entry, so it must
            // never appear.
            for (const char* other : {"R41000", "R41400", "R41338", "R42338", "R44600"})
                EXPECT_TRUE(other == *group || !Has(frames, other)) << *group << " " << other;
        }
        EXPECT_EQ(page->RefreshInterval(), 500);
        // A failing read turns the values into dashes until a read succeeds.
        bus.Remove(kAddress);
        page->OnTimer();
        EXPECT_EQ(Text(page, 1022), QStringLiteral("----------"));
        bus.Add(kAddress, miv);
        // Four ticks make a full cycle, so the group holding control 1022 is read again and its
        // text returns.
        for (int tick = 0; tick < 4; ++tick)
            page->OnTimer();
        EXPECT_EQ(Text(page, 1022), QString::fromStdString(LoadString(14111)));
        sheet->OkButton()->click();
    });
}

TEST_F(MivSetUpSheetTest, CodesAreMaskedAndTheirEntryStartsEmpty) {
    // Operator lock on, with the code 1234 stored.
    miv->SetFloat(kFirstNormal + 2 * 10, 1.0F);    // operator lock on
    miv->SetFloat(kFirstNormal + 2 * 11, 1234.0F); // operator code
    RunMivSheet(kAddress, true, false, [&](CMivSetUpPropSheet* sheet) {
        CSetUpPropPage* general = Page(sheet, "CMivSetUpGeneralPropPage");
        // The stored code is masked, never shown as digits.
        EXPECT_EQ(Text(general, 1319), QStringLiteral("* * * *"));
        EXPECT_EQ(Text(general, 1007), QString()) << "set-up lock off";
        EXPECT_FALSE(Button(general, 1030)->isEnabled());
        // The entry field starts empty although a code exists.
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            EXPECT_EQ(FindControl<QLineEdit>(entry, ctl::kValueEntry)->text(), QString());
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("4321"));
            entry->accept();
        });
        Button(general, 1320)->click();
        // The write reaches the instrument at once, and the field stays masked.
        EXPECT_EQ(miv->Float(kFirstNormal + 2 * 11), 4321.0F);
        EXPECT_EQ(Text(general, 1319), QStringLiteral("* * * *"));
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
    // Cancelling with Yes left set-up without saving, so the instrument holds the old code again.
    EXPECT_EQ(miv->Float(kFirstNormal + 2 * 11), 1234.0F) << "left without saving";
}

TEST_F(MivSetUpSheetTest, CalibrationPageMarksPointsAndSwitchesTheResistorOff) {
    miv->SetFloat(kFirstNormal + 2 * 32, 1.0F); // deadweight
    miv->SetFloat(kFirstNormal + 2 * 40, 3.0F); // three points
    miv->SetCalibrationStatus(5);               // points 1 and 3 not stored
    RunMivSheet(kAddress, true, false, [&](CMivSetUpPropSheet* sheet) {
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kCalibrationLiveMs);
        // Points 1 to 3 are rows 2 to 4 (labels 1095-1097; ">>" 1061, 1064, 1067).
        const QString point1 = QString::fromStdString("* " + LoadString(12027));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(page, 1095) == point1; }, kWaitMs));
        EXPECT_EQ(Text(page, 1096), QString::fromStdString(LoadString(12028)));
        EXPECT_EQ(Text(page, 1097), QString::fromStdString("* " + LoadString(12029)));
        EXPECT_EQ(Text(page, 1376),
                  QString::fromStdString(LoadString(str::kCalibrationPointNotStored)));
        // Three points in use enable point 3's ">>" but not point 4's.
        EXPECT_TRUE(Button(page, 1067)->isEnabled()) << "point 3 in use";
        EXPECT_FALSE(Button(page, 1070)->isEnabled()) << "point 4 beyond the three";
        EXPECT_FALSE(Button(page, 1079)->isVisible()) << "signals are measured";
        miv->SetCalibrationStatus(0);
        // The information text clears on a later live tick, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(page, 1376).isEmpty(); }, kWaitMs));

        // A resistor left connected goes within about a second of live ticks.
        ASSERT_EQ(comm.WriteCoil(kAddress, 12, true, Exchange::Silent()), kModbusOk);
        ASSERT_TRUE(miv->ShuntConnected());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !miv->ShuntConnected(); }, 1500));
        EXPECT_EQ(Coils(kAddress).back(), 11);

        // The shunt type: row 3 measures with the resistor in its own entry.
        miv->SetFloat(kFirstNormal + 2 * 32, 3.0F);
        // Type 3 is shunt; UpdatePage lays the page out again for it.
        page->UpdatePage(true, false);
        EXPECT_FALSE(FindControl<QLineEdit>(page, 1074)->isVisible()) << "row 6 unused";
        test::OnNextModal<CShuntCalibInput>([&](CShuntCalibInput* shunt) {
            // The shunt dialog pauses the live refresh, which resumes at the calibration interval
            // after reject.
            EXPECT_FALSE(page->IsRefreshing()) << "the live values pause";
            EXPECT_EQ(shunt->windowTitle().toStdString(), LoadString(12171));
            shunt->reject();
        });
        Button(page, 1064)->click();
        EXPECT_EQ(page->RefreshInterval(), CSetUpPropPage::kCalibrationLiveMs);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
}

// The Calibration page is laid out once, from the widest texts it can show: its first showing,
// a change of calibration type, the marks of points not stored and their information text move
// nothing, and the live values stand in the value column, as wide as the values below them.
TEST_F(MivSetUpSheetTest, CalibrationPageKeepsItsSizeAndColumnsAcrossTypes) {
    const std::vector<int> ids = {1038,
                                  1059,
                                  1062,
                                  1065,
                                  1068,
                                  1071,
                                  1074,
                                  1077,
                                  1080,
                                  1084,
                                  1087,
                                  1090,
                                  1093,
                                  1109,
                                  1118,
                                  1122,
                                  1126,
                                  1041,
                                  1058,
                                  1061,
                                  1064,
                                  1067,
                                  1070,
                                  1073,
                                  1076,
                                  1079,
                                  1083,
                                  1086,
                                  1089,
                                  1092,
                                  1107,
                                  1115,
                                  1120,
                                  1124,
                                  ctl::kLiveGross,
                                  ctl::kLiveSignal};
    // The data sheet with six points puts every row in use for the reference layout.
    miv->SetFloat(kFirstNormal + 2 * 32, 0.0F); // data sheet
    miv->SetFloat(kFirstNormal + 2 * 40, 6.0F); // six points
    RunMivSheet(kAddress, true, false, [&](CMivSetUpPropSheet* sheet) {
        QApplication::processEvents();
        // The sheet size is taken before the calibration page is first shown.
        const QSize size = sheet->size();
        sheet->SetActivePage(kCalibrationTab);
        CSetUpPropPage* page = Page(sheet, kCalibPage);
        QApplication::processEvents();
        EXPECT_EQ(sheet->size(), size) << "the page's first showing";
        // Places records each control's geometry; the data-sheet layout is the reference for every
        // type.
        const std::map<int, QRect> dataSheet = Places(page, ids);
        const QRect firstValue = dataSheet.at(1059);
        // Both live fields share the first value field's x and width.
        for (const int live : {ctl::kLiveGross, ctl::kLiveSignal}) {
            EXPECT_EQ(dataSheet.at(live).x(), firstValue.x()) << live;
            EXPECT_EQ(dataSheet.at(live).width(), firstValue.width()) << live;
        }
        const std::pair<float, const char*> types[] = {{1.0F, "deadweight, points not stored"},
                                                       {2.0F, "table"},
                                                       {3.0F, "shunt"},
                                                       {0.0F, "data sheet again"}};
        for (const auto& [type, what] : types) {
            // Only the deadweight case marks points as not stored.
            miv->SetCalibrationStatus(type == 1.0F ? 0x3F : 0);
            miv->SetFloat(kFirstNormal + 2 * 32, type);
            page->UpdatePage(true, false);
            if (type == 1.0F) {
                // Waits for the information text and the "* " marks, so the comparison covers the
                // widest texts.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !Text(page, 1376).isEmpty(); }, kWaitMs));
                EXPECT_TRUE(Text(page, 1095).startsWith(QStringLiteral("* ")));
            }
            QApplication::processEvents();
            EXPECT_EQ(sheet->size(), size) << what;
            // Every control must keep the place it had on the data sheet.
            ExpectSamePlaces(dataSheet, Places(page, ids), what);
            test::Screenshot(sheet, (std::string("miv_calibration_") + what).c_str());
        }
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
}

TEST_F(MivSetUpSheetTest, WindowRefusesBatchingInTheWrongState) {
    CMivInstrument window(comm);
    window.SetAddress(kAddress);
    window.show();
    // The window must be polling so it knows the instrument's state. In local set-up,
    // OpenBatchingSetUp shows only the refusal text and writes no coil.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));
    miv->SetState(sim::state::kLocalSetup);
    window.OpenBatchingSetUp();
    ASSERT_EQ(prompter.Texts().size(), 1U);
    EXPECT_EQ(prompter.Texts()[0], LoadString(str::kBatchSetUpRefused));
    EXPECT_TRUE(Coils(kAddress).empty());
    window.reject();
}

} // namespace
} // namespace pondix
