/*
 * Drives the address dialog on a simulated line. Each test types into the field with id 1000 and
 * clicks the button with id 1, then checks the prompts the fixture's prompter recorded and the
 * exchanges on the line. SetUp calls Place for addresses 9 and 10 and waits until the dialog is
 * active, so the focus checks mean something. Addresses outside 1..247, or that are not numbers,
 * are refused before any traffic is sent. Address 9 is refused as unknown and 10 is accepted. A
 * silent address ends in a Retry/Cancel question and leaves the dialog open.
 */
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"
#include "selection/select_addr_dialog.h"

#include "sim_line_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pondix {
namespace {

class SelectAddrDialogTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        Place("unknown", 9);
        Place("holm3", 10);
        dialog.show();
        dialog.activateWindow();
        // AddressHasFocus is meaningful only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    bool AddressHasFocus() { return FindControl<QLineEdit>(&dialog, 1000)->hasFocus(); }
    void Enter(const char* address) {
        FindControl<QLineEdit>(&dialog, 1000)->setText(address);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    }

    CSelectAddrDialog dialog{comm};
};

TEST_F(SelectAddrDialogTest, AddressOutsideTheBusIsRefused) {
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1000)->text(), "1");
    // 0 and 248 lie just outside 1..247. Letters and empty text fail the integer check with the
    // same message.
    for (const char* address : {"0", "248", "abc", ""}) {
        Enter(address);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."})
            << address;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(AddressHasFocus()) << address;
    }
    // Refused input never reaches the line.
    EXPECT_TRUE(line.Exchanges().empty());
}

TEST_F(SelectAddrDialogTest, UnknownInstrumentIsRefusedAndAKnownOneAccepted) {
    Enter("9");
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, LoadString(10673));
    EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::AppTitle);
    EXPECT_EQ(prompter.Prompts()[0].owner, ToOwnerHandle(&dialog));
    prompter.Clear();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(AddressHasFocus());

    Enter("10");
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Address(), 10);
    // Address 10 is accepted with type index 4, and a wait cursor was shown while it was read.
    EXPECT_EQ(dialog.TypeIndex(), 4);
    EXPECT_GT(prompter.WaitCursorsShown(), 0);
}

TEST_F(SelectAddrDialogTest, SilentAddressIsReportedByTheReadAndTheDialogStays) {
    // The Retry/Cancel question is answered Cancel, so the read gives up and the dialog stays
    // open.
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    Enter("30");
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(line.Exchanges().size(), 4U); // 3 retries
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace pondix
