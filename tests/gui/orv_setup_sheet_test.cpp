// The ORV set-up sheet offscreen against the simulated line: the remote set-up protocol with the
// exact commands and requests the instrument saw, show-mode refresh and dashes, the Special menu
// page, the ">>" entries, and the instrument window that opens the sheet.
#include "instrument/instrument_ops.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/orv_setup.h"
#include "setup/orv_setup_sheet.h"
#include "setup/setup_page.h"
#include "setup/setup_session.h"
#include "setup/zun_setup.h"
#include "setup_sheet_fixture.h"
#include "windows/orv_instrument_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

using OrvSetUpSheetTest = test::SetUpSheetFixture;
// Longest wait for a value to show, shared with the fixture.
constexpr int kWaitMs = test::SetUpSheetFixture::kWaitMs;
// The text shown for a value that could not be read.
const QString kDashes = QStringLiteral("----------");
// Class names that Page uses to find the Level and Special menu pages.
constexpr const char* kLevelPage = "COrvSetUpLevelPropPage";
constexpr const char* kSpecialPage = "COrvSetUpCustomPropPage";

TEST_F(OrvSetUpSheetTest, LocalSetUpStateOpensShowModeAndRefusesEdit) {
    auto orv = Place("orv3", 1);
    // In local set-up the instrument still allows show mode but refuses remote set-up.
    orv->SetState(sim::state::kLocalSetup);
    // Show mode is granted without a question or a command.
    EXPECT_TRUE(PrepareSetUp(comm, 1, false, kNoOwner));
    prompter.ExpectQuestion(PromptAnswer::Yes);
    // Edit mode asks first. After Yes the instrument refuses, and PrepareSetUp returns false.
    EXPECT_FALSE(PrepareSetUp(comm, 1, true, kNoOwner));
    // The question text, then the refusal text, in the order shown.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(str::kEnterSetUpQuestion),
                                                     LoadString(str::kRemoteSetUpRefused)}));

    const int result = RunSheet(1, 1, false, [](COrvSetUpPropSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("ORV set-up, address 1 (Show set-up)"));
        EXPECT_FALSE(sheet->CancelButton()->isVisible());
        // The ORV 3 has seven pages, the Special menu among them.
        EXPECT_EQ(sheet->PageCount(), 7);
        CSetUpPropPage* level = Page(sheet, kLevelPage);
        EXPECT_EQ(Text(level, 1045), QStringLiteral("Level 1 source:"));
        EXPECT_EQ(Text(level, 1020), QStringLiteral("Weight"));
        EXPECT_EQ(Text(level, 1008), QStringLiteral("500.0"));
        EXPECT_EQ(Text(level, 1038), QStringLiteral("kg"));
        EXPECT_FALSE(Button(level, 1021)->isVisible()) << "no >> in show mode";
        sheet->OkButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(Coils(1).empty()) << "show mode sends no command";
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(OrvSetUpSheetTest, NoToEnteringSetUpSendsNothing) {
    auto orv = Place("orv3", 1);
    // With No, PrepareSetUp returns before any request, so all three logs below stay empty.
    prompter.ExpectQuestion(PromptAnswer::No);
    EXPECT_FALSE(PrepareSetUp(comm, 1, true, kNoOwner));
    EXPECT_TRUE(orv->Reads().empty());
    EXPECT_TRUE(orv->Writes().empty());
    EXPECT_TRUE(orv->CoilWrites().empty());
}

TEST_F(OrvSetUpSheetTest, CancelAsksAndLeavesWithoutSavingEvenFromASilentInstrument) {
    Place("orv3", 1);
    const int result = RunSheet(1, 1, true, [this](COrvSetUpPropSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("ORV set-up, address 1 (Edit set-up)"));
        EXPECT_TRUE(Button(Page(sheet, kLevelPage), 1021)->isVisible());
        prompter.ExpectQuestion(PromptAnswer::No);
        sheet->CancelButton()->click();
        EXPECT_TRUE(sheet->isVisible()) << "No keeps the sheet";
        // Only coil 100, from entering; the No sent nothing.
        EXPECT_EQ(Coils(1), std::vector<int>{100});

        // From here the instrument is silent. Yes answers the exit question, Cancel answers the
        // line's error prompt, and the sheet still closes.
        bus.SetSilent(1, true);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        prompter.ExpectQuestion(PromptAnswer::Cancel); // the line's Retry/Cancel
        sheet->CancelButton()->click();
    });
    // Rejected even though the exit command never reached the instrument.
    EXPECT_EQ(result, QDialog::Rejected);
    const auto texts = TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), LoadString(str::kExitWithoutSaveQuestion));
    // The silent instrument saw no exit command; an answering one sees 103 and drops the changes.
    EXPECT_EQ(Coils(1), std::vector<int>{100});

    bus.SetSilent(1, false);
    auto orv = bus.Get<sim::StandardInstrument>(1);
    // The first sheet left the instrument in remote set-up, as it never saw 103. Its state is put
    // back to normal before a second run against an answering instrument.
    orv->SetState(sim::state::kNormal);
    orv->ClearLog();
    RunSheet(1, 1, true, [this](COrvSetUpPropSheet* sheet) {
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
    // 100 on entering and 103 on leaving without saving.
    EXPECT_EQ(Coils(1), (std::vector<int>{100, 103}));
    EXPECT_FALSE(orv->InRemoteSetup());
}

TEST_F(OrvSetUpSheetTest, RefusedSaveKeepsTheSheetOpenAndSaysWhy) {
    auto orv = Place("orv3", 1);
    // The save command is answered with error 41011, whose text must reach the user.
    orv->RefuseSave(41011);
    const int result = RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(str::kSaveAndExitQuestion),
                                                         CommandErrorText(41011)}));
        // The refused save leaves the instrument in remote set-up and the sheet open.
        EXPECT_TRUE(orv->InRemoteSetup());
        // With refusals off, the second save goes through.
        orv->RefuseSave(0);
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // 100 on entering, then 102 for each of the two saves.
    EXPECT_EQ(Coils(1), (std::vector<int>{100, 102, 102}));
    EXPECT_FALSE(orv->InRemoteSetup());
}

// Each refresh is one complete read (two requests for the ORV 3 with its special group); a silent
// instrument turns the values into dashes within a second, and they come back with it.
TEST_F(OrvSetUpSheetTest, ShowModeRereadsEverySecondAndShowsDashesAfterASilence) {
    auto orv = Place("orv3", 1);
    RunSheet(1, 1, false, [&](COrvSetUpPropSheet* sheet) {
        CSetUpPropPage* level = Page(sheet, kLevelPage);
        EXPECT_TRUE(level->IsRefreshing());
        orv->ClearLog();
        // 41002 is slot 1, the Level 1 value shown in 1008.
        orv->SetFloat(41000 + 2 * 1, 321.0F);
        EXPECT_EQ(level->RefreshInterval(), 1000);
        // 1500 ms leaves room for one tick of the 1000 ms timer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(level, 1008) == "321.0"; }, 1500));
        const auto reads = orv->Reads();
        ASSERT_GE(reads.size(), 2U);
        // One complete read is 92 registers from 41000 (slots 0 to 45), then 6 from 41132 (= 41000
        // + 2 x 66), which hold the three special values two registers each.
        EXPECT_EQ(std::make_pair(reads[0].reg, reads[0].count), std::make_pair(41000, 92));
        EXPECT_EQ(std::make_pair(reads[1].reg, reads[1].count), std::make_pair(41132, 6));

        // The page's timer has re-read on its own; the next re-reads are its ticks, made at once
        // instead of a second apart.
        const auto tickedUntil = [&](const QString& shown) {
            // Calls OnTimer on each poll so a full read happens every time instead of once a
            // second. It stops as soon as the shown text matches.
            return QTest::qWaitFor(
                [&] {
                    if (Text(level, 1008) == shown)
                        return true;
                    level->OnTimer();
                    return false;
                },
                1500);
        };
        bus.SetSilent(1, true);
        // A silent instrument turns the values to dashes.
        EXPECT_TRUE(tickedUntil(kDashes));
        EXPECT_EQ(Text(level, 1020), kDashes);
        EXPECT_EQ(Text(level, 1038), QStringLiteral("kg")) << "units stay";
        bus.SetSilent(1, false);
        EXPECT_TRUE(tickedUntil(QStringLiteral("321.0")));
        // The interval is unchanged after the silence.
        EXPECT_EQ(level->RefreshInterval(), 1000);
        sheet->OkButton()->click();
    });
    EXPECT_TRUE(prompter.Prompts().empty()) << "show-mode reads are silent";
}

TEST_F(OrvSetUpSheetTest, SpecialMenuPageShowsTheInstrumentsOwnParametersOrIsNotThere) {
    Place("orv5p", 2); // no special parameters
    RunSheet(11, 2, false, [](COrvSetUpPropSheet* sheet) {
        // Without special parameters the sheet has six pages and no Special menu page.
        EXPECT_EQ(sheet->PageCount(), 6);
        EXPECT_EQ(Page(sheet, kSpecialPage), nullptr);
        // The ORV 5P has no display contrast.
        CSetUpPropPage* general = Page(sheet, "COrvSetUpGeneralPropPage");
        sheet->SetActivePage(1);
        // On the ORV 5P the display contrast field 1003 is hidden while 1022 stays.
        EXPECT_FALSE(FindControl<QLineEdit>(general, 1003)->isVisible());
        EXPECT_TRUE(FindControl<QLineEdit>(general, 1022)->isVisible());
        sheet->OkButton()->click();
    });

    Place("orv3", 1); // Flow, Filter time and Belt speed
    RunSheet(1, 1, false, [](COrvSetUpPropSheet* sheet) {
        // An ASSERT, because the tab and page lookups below assume a seventh page exists.
        ASSERT_EQ(sheet->PageCount(), 7);
        EXPECT_EQ(sheet->Tabs()->tabText(6), QStringLiteral("Special menu"));
        sheet->SetActivePage(6);
        CSetUpPropPage* special = Page(sheet, kSpecialPage);
        EXPECT_EQ(Text(special, 1156), QStringLiteral("Flow"));
        EXPECT_EQ(Text(special, 1127), QStringLiteral("t/h"));
        EXPECT_EQ(Text(special, 1126), QStringLiteral("12.5"));
        EXPECT_EQ(Text(special, 1133), QStringLiteral("1.25"));
        EXPECT_TRUE(FindControl<QLineEdit>(special, 1133)->isVisible());
        // Three special values fill three rows, and the fourth row's field is hidden.
        EXPECT_FALSE(FindControl<QLineEdit>(special, 1136)->isVisible()) << "row 4 of 3";
        sheet->OkButton()->click();
    });
}

TEST_F(OrvSetUpSheetTest, CancelledEntryWritesAndReadsNothing) {
    auto orv = Place("orv3", 1);
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        // The log is cleared after the sheet's opening reads, so any traffic below comes from the
        // entry.
        orv->ClearLog();
        // A cancelled entry must send no write and trigger no re-read.
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) { entry->reject(); });
        Button(Page(sheet, kLevelPage), 1022)->click();
        EXPECT_TRUE(orv->Reads().empty());
        EXPECT_TRUE(orv->Writes().empty());
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->CancelButton()->click();
    });
}

// A choice written through ">>" is read back at once: level 2 "Not in use" blanks and disables its
// value and hysteresis rows.
TEST_F(OrvSetUpSheetTest, ChoiceEntryWritesTheSlotAndTheRulesFollow) {
    auto orv = Place("orv3", 1);
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        CSetUpPropPage* level = Page(sheet, kLevelPage);
        // Level 2 shows 800.0 before the change.
        EXPECT_EQ(Text(level, 1009), QStringLiteral("800.0"));
        orv->ClearLog();
        test::OnNextModal<CChoiceSetUp>([](CChoiceSetUp* choice) {
            EXPECT_EQ(choice->windowTitle(), QStringLiteral("Level 2 source:"));
            auto* list = FindControl<QComboBox>(choice, ctl::kChoiceList);
            EXPECT_EQ(list->currentText(), QStringLiteral("Weight"));
            // Index 0 is "Not in use".
            list->setCurrentIndex(0);
            choice->accept();
        });
        Button(level, 1025)->click();
        const auto writes = orv->Writes();
        ASSERT_EQ(writes.size(), 1U);
        // 41008 is slot 4, where the Level 2 source is written.
        EXPECT_EQ(writes[0].reg, 41008);
        EXPECT_TRUE(writes[0].accepted);
        EXPECT_EQ(orv->Reads().size(), 2U) << "one complete read: the normal and special groups";
        EXPECT_EQ(Text(level, 1029), QStringLiteral("Not in use"));
        // The value field is blanked, and the hysteresis label and its button are disabled.
        EXPECT_EQ(Text(level, 1009), QString());
        EXPECT_FALSE(FindControl<QLabel>(level, 1043)->isEnabled());
        EXPECT_FALSE(Button(level, 1026)->isEnabled());
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    // Only 102, because the log was cleared after the 100 sent on entering.
    EXPECT_EQ(Coils(1), std::vector<int>{102});
    EXPECT_EQ(orv->Float(41008), 0.0F);
}

// The special group of this instrument does not lie at first normal + 2 x slot: the value goes
// back to the register it was read from.
TEST_F(OrvSetUpSheetTest, SpecialEntryWritesWhereTheValueWasRead) {
    auto orv = Place("orv3", 1);
    // The Flow value now sits at offset 400, that is at 41400, rather than at 41000 + 2 x slot.
    orv->SetSpecialGroup(400, {{"Flow", "t/h", 1, 12.5F, 0.0F, 100.0F}});
    // Whatever is held at 41132, where the default special group lay, is kept to show that it is
    // left alone.
    const float atNormalPlus132 = orv->Float(41000 + 132);
    RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
        sheet->SetActivePage(6);
        CSetUpPropPage* special = Page(sheet, kSpecialPage);
        orv->ClearLog();
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            EXPECT_EQ(entry->windowTitle(), QStringLiteral("Flow"));
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("42"));
            entry->accept();
        });
        Button(special, 1128)->click();
        const auto writes = orv->Writes();
        ASSERT_EQ(writes.size(), 1U);
        // The write goes to 41400, where the value was read.
        EXPECT_EQ(writes[0].reg, 41400);
        EXPECT_EQ(Text(special, 1126), QStringLiteral("42.0"));
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    EXPECT_EQ(orv->Float(41400), 42.0F);
    EXPECT_EQ(orv->Float(41000 + 132), atNormalPlus132) << "first normal + 2 x 66 is not touched";
}

// The password of the ORV and the ZUN (the MIV's codes: miv_setup_sheet_test) is never shown:
// its ">>" opens an empty entry whatever the instrument holds, and the typed code is written.
TEST_F(OrvSetUpSheetTest, PasswordEntryStartsEmptyOnOrvAndZun) {
    // Each model's lock and password slots and its General page class name.
    struct Case {
        const char* model;
        int lockSlot, passwordSlot;
        const char* page;
    } const cases[] = {
        {"orv3", orv_slot::kSecurityLock, orv_slot::kPassword, "COrvSetUpGeneralPropPage"},
        {"zun3", zun_slot::kSecurityLock, zun_slot::kPassword, "CZunSetUpGeneralPropPage"},
    };
    constexpr int kGeneralTab = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto instrument = Place(c.model, 1);
        // A value in slot s is read and written at 41000 + 2s.
        const int passwordReg = 41000 + 2 * c.passwordSlot;
        // Security lock on and a known password, so a shown or prefilled code would be noticed.
        instrument->SetFloat(41000 + 2 * c.lockSlot, 1.0F);
        instrument->SetFloat(passwordReg, 1234.0F);
        // Generic so both sheet types share the steps. activate switches tabs and ok closes the
        // sheet.
        auto onGeneralPage = [&](QWidget* sheet, auto activate, QPushButton* ok) {
            activate(kGeneralTab);
            CSetUpPropPage* general = Page(sheet, c.page);
            ASSERT_NE(general, nullptr);
            EXPECT_EQ(Text(general, 1006), QStringLiteral("* * * *"));
            // A marker value: if the entry never opens, the empty-text check below fails.
            QString opened = QStringLiteral("not opened");
            test::OnNextModal<CFloatValueToInstr>([&](CFloatValueToInstr* entry) {
                auto* edit = FindControl<QLineEdit>(entry, ctl::kValueEntry);
                opened = edit->text();
                edit->setText(QStringLiteral("4321"));
                entry->accept();
            });
            Button(general, 1027)->click();
            // The entry opened empty despite the stored 1234.
            EXPECT_EQ(opened, QString());
            EXPECT_EQ(instrument->Float(passwordReg), 4321.0F);
            prompter.ExpectQuestion(PromptAnswer::Yes);
            // OK asks the save question, which is answered Yes.
            ok->click();
        };
        // Each model needs its own sheet type, so the same steps run through RunSheet or
        // RunZunSheet.
        if (std::string(c.model) == "orv3")
            RunSheet(1, 1, true, [&](COrvSetUpPropSheet* sheet) {
                onGeneralPage(
                    sheet, [&](int tab) { sheet->SetActivePage(tab); }, sheet->OkButton());
            });
        else
            RunZunSheet(1, true, [&](CZunSetUpPropSheet* sheet) {
                onGeneralPage(
                    sheet, [&](int tab) { sheet->SetActivePage(tab); }, sheet->OkButton());
            });
        // The typed code is still there after the sheet has saved and closed.
        EXPECT_EQ(instrument->Float(passwordReg), 4321.0F);
    }
}

// The window's buttons: its poll waits while the sheet is open and comes at once after an edit.
TEST_F(OrvSetUpSheetTest, WindowOpensTheSheetAndShowsTheNewValueAfterwards) {
    // The window gets its own ORV 3 with noise off, so the value reads exactly "450.0".
    auto orv = bus.Add(1, sim::MakeWeighingInstrument("orv3", 1));
    orv->SetNoise(0);
    COrvInstrument window(comm);
    window.SetAddress(1);
    window.show();
    // The window polls once shown, and the test waits for that before clicking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));

    // Button 1018 opens the sheet in show mode: no question is asked, and the window's poll is
    // paused while the sheet is open.
    test::OnNextModal<COrvSetUpPropSheet>([&](COrvSetUpPropSheet* sheet) {
        EXPECT_FALSE(window.IsPolling());
        sheet->OkButton()->click();
    });
    QTest::mouseClick(FindControl<QPushButton>(&window, 1018), Qt::LeftButton);
    // After the sheet closes, the poll resumes at 200 ms.
    EXPECT_TRUE(window.IsPolling());
    EXPECT_EQ(window.PollIntervalMs(), 200);

    // Button 1015 opens edit set-up, which asks first.
    prompter.ExpectQuestion(PromptAnswer::Yes); // entering set-up mode
    test::OnNextModal<COrvSetUpPropSheet>([&](COrvSetUpPropSheet* sheet) {
        EXPECT_FALSE(window.IsPolling());
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("450"));
            entry->accept();
        });
        // The Level 1 value is set to 450.
        Button(Page(sheet, kLevelPage), 1022)->click();
        prompter.ExpectQuestion(PromptAnswer::Yes); // save
        sheet->OkButton()->click();
    });
    QTest::mouseClick(FindControl<QPushButton>(&window, 1015), Qt::LeftButton);
    // After an edit the interval is 0, so the window fetches the new value at once.
    EXPECT_EQ(window.PollIntervalMs(), 0) << "the next poll comes at once";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return FindControl<QLineEdit>(&window, 1008)->text() == "450.0"; }, kWaitMs));
    // Only the two questions, for entering and for saving; the show-mode opening asked nothing.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(str::kEnterSetUpQuestion),
                                                     LoadString(str::kSaveAndExitQuestion)}));
    window.reject();
}

} // namespace
} // namespace pondix
