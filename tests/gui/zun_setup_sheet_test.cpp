// The ZUN set-up sheet offscreen against the simulated ZUN 3: its eight pages, the Special menu
// row written where the value was read (first normal + 146 on this instrument), the sheet without
// specials, and the window that opens it.
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup_sheet_fixture.h"
#include "windows/zun_instrument_window.h"

#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

namespace pondix {
namespace {

// Register of the first normal set-up parameter. The special row is both read and written at
// kFirstNormal + 146 = 41146.
constexpr int kFirstNormal = 41000;
// Zero-based tab index, so this is the eighth of the eight pages.
constexpr int kSpecialTab = 7;

// Everything comes from the shared set-up sheet fixture: Place, RunZunSheet, Page, Text, Button
// and Coils.
class ZunSetUpSheetTest : public test::SetUpSheetFixture {};

TEST_F(ZunSetUpSheetTest, EightPagesAndTheSpecialRowWrittenWhereItWasRead) {
    auto zun = Place("zun3", 4);
    // The callback runs while the sheet is open; the checks after RunZunSheet see the instrument
    // once the sheet has closed.
    RunZunSheet(4, true, [&](CZunSetUpPropSheet* sheet) {
        ASSERT_EQ(sheet->PageCount(), 8);
        EXPECT_EQ(sheet->Tabs()->tabText(4), QStringLiteral("Profibus"));
        CSetUpPropPage* supervision = Page(sheet, "CZunSetUpSupervPropPage");
        EXPECT_EQ(Text(supervision, 1387), QStringLiteral("Displayed weight"));
        // Supervision 2 is delivered in setpoint mode: no output configuration or hysteresis.
        EXPECT_EQ(Text(supervision, 1053), QString());
        // With no output configuration, its button is disabled.
        EXPECT_FALSE(Button(supervision, 1051)->isEnabled());
        EXPECT_EQ(Text(supervision, 1009), QStringLiteral("400.00"));
        EXPECT_EQ(Text(supervision, 1039), QStringLiteral("kg"));

        sheet->SetActivePage(kSpecialTab);
        CSetUpPropPage* special = Page(sheet, "CZunSetUpCustomPropPage");
        EXPECT_EQ(Text(special, 1156), QStringLiteral("Filter"));
        // This instrument has two specials, so the entry for a third row stays hidden.
        EXPECT_FALSE(FindControl<QLineEdit>(special, 1133)->isVisible()) << "two specials";
        // The log is cleared before entering, so Writes().front() is the entry's own write.
        zun->ClearLog();
        // Answers the value dialog the row button opens: types 250 and accepts.
        test::OnNextModal<CFloatValueToInstr>([](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("250"));
            entry->accept();
        });
        Button(special, 1128)->click();
        ASSERT_FALSE(zun->Writes().empty());
        EXPECT_EQ(zun->Writes().front().reg, kFirstNormal + 146);
        EXPECT_EQ(Text(special, 1126), QStringLiteral("250"));
        // OK asks a question first; Yes lets the sheet finish.
        prompter.ExpectQuestion(PromptAnswer::Yes);
        sheet->OkButton()->click();
    });
    EXPECT_EQ(zun->Float(kFirstNormal + 146), 250.0F);
    // Only coil 102 was set after the log was cleared; the special row's write was the only
    // register write.
    EXPECT_EQ(Coils(4), std::vector<int>{102}) << "the log was cleared after entering";
}

TEST_F(ZunSetUpSheetTest, WithoutSpecialsSevenPagesProfibusIncluded) {
    auto zun = Place("zun3", 4);
    // An empty special group at offset 146 removes the Special page, leaving seven.
    zun->SetSpecialGroup(146, {});
    RunZunSheet(4, false, [&](CZunSetUpPropSheet* sheet) {
        ASSERT_EQ(sheet->PageCount(), 7);
        EXPECT_EQ(sheet->Tabs()->tabText(4), QStringLiteral("Profibus"));
        sheet->SetActivePage(4);
        CSetUpPropPage* profibus = Page(sheet, "CZunSetUpProfibusPropPage");
        EXPECT_EQ(Text(profibus, 1393), QStringLiteral("Profibus address:"));
        EXPECT_EQ(Text(profibus, 1394), QStringLiteral("3"));
        EXPECT_FALSE(Button(profibus, 1395)->isVisible()) << "show mode";
        sheet->OkButton()->click();
    });
}

TEST_F(ZunSetUpSheetTest, WindowOpensTheSheetAndAnOrvIsRefused) {
    Place("zun3", 4);
    CZunInstrument window(comm);
    window.SetAddress(4);
    window.show();
    // The window polls the instrument once shown; opening the set-up sheet stops the polling and
    // closing it starts it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));
    test::OnNextModal<CZunSetUpPropSheet>([&](CZunSetUpPropSheet* sheet) {
        EXPECT_FALSE(window.IsPolling());
        EXPECT_TRUE(sheet->windowTitle().startsWith(QStringLiteral("ZUN set-up, address 4")));
        sheet->OkButton()->click();
    });
    QTest::mouseClick(FindControl<QPushButton>(&window, 1384), Qt::LeftButton); // Show set-up
    EXPECT_TRUE(window.IsPolling());
    window.reject();

    Place("orv3", 1);
    // A sheet opened on an ORV refuses to run and shows text containing the not-a-ZUN-3 string.
    CZunSetUpPropSheet sheet(comm, 1, false);
    EXPECT_EQ(sheet.DoModal(), QDialog::Rejected);
    ASSERT_EQ(prompter.Texts().size(), 1U);
    EXPECT_NE(prompter.Texts()[0].find(LoadString(str::kNotAZun3)), std::string::npos);
}

} // namespace
} // namespace pondix
