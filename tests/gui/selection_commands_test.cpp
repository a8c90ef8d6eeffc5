// The main window's commands 32772, 32773 and 32783 run the real selection dialogs and the tester.
#include "instrument/instrument_types.h"
#include "platform/qt_control_ids.h"
#include "selection/instr_to_view_page.h"
#include "selection/instr_to_view_sheet.h"
#include "selection/select_addr_dialog.h"
#include "tester/comm_tester_dialog.h"

#include "frame_fixture.h"
#include "modal_helper.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace pondix::test {
namespace {

using SelectionCommandsTest = FrameTest;

// While the sheet is up, the view's polling is off. The ticks confirmed with OK are written to the
// Instr to view settings, and only address 9 is left in the list.
TEST_F(SelectionCommandsTest, InstrumentsCommandTakesTheTicksOfTheSheet) {
    bus.Add(9, FixedInstrument(2003));
    Open();
    bool polling = true;
    OnNextModal<CInstrToViewPropSheet>([&](CInstrToViewPropSheet* sheet) {
        polling = View().IsPolling();
        // The box with id 1003 on the first address page starts ticked. It is unticked and the box
        // with id 1011 is ticked before the button with id 1 closes the sheet.
        EXPECT_TRUE(FindControl<QCheckBox>(sheet->AddressPage(0), 1003)->isChecked());
        FindControl<QCheckBox>(sheet->AddressPage(0), 1003)->setChecked(false);
        FindControl<QCheckBox>(sheet->AddressPage(0), 1011)->setChecked(true);
        FindControl<QPushButton>(sheet, 1)->click();
    });
    frame->Command(32772)->trigger();
    EXPECT_FALSE(polling);
    ASSERT_EQ(Rows(), 1);
    // The list's address cell is right-aligned to three characters, so 9 reads as "  9".
    EXPECT_EQ(Cell(0, 1), "  9");
    EXPECT_EQ(settings.GetInt("Instr to view", "1", -1), 0);
    EXPECT_EQ(settings.GetInt("Instr to view", "9", -1), 1);
    EXPECT_TRUE(View().IsPolling());
}

TEST_F(SelectionCommandsTest, SelectInstrumentOpensTheFamilysWindowOfTheAddress) {
    bus.Add(9, FixedInstrument(2003));
    Open();
    int openedAddress = 0;
    int openedType = 0;
    // The family-window opener is replaced so the test can record the address and type it is asked
    // to open.
    View().Dialogs().mivWindow = [&](QWidget*, int address, int typeIndex) {
        openedAddress = address;
        openedType = typeIndex;
    };
    OnNextModal<CSelectAddrDialog>([](CSelectAddrDialog* select) {
        FindControl<QLineEdit>(select, 1000)->setText("9");
        FindControl<QPushButton>(select, 1)->click();
    });
    frame->Command(32773)->trigger();
    EXPECT_EQ(openedAddress, 9);
    // Address 9 holds FixedInstrument(2003), which is expected to open as kTypeMiv3 without any
    // prompt.
    EXPECT_EQ(openedType, kTypeMiv3);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SelectionCommandsTest, TesterRunsWithThePollingStopped) {
    Open();
    bool polling = true;
    // The tester is closed with its button of id 2, and polling is sampled while it is open.
    OnNextModal<CCommTesterDialog>([&](CCommTesterDialog* tester) {
        polling = View().IsPolling();
        FindControl<QPushButton>(tester, 2)->click();
    });
    frame->Command(32783)->trigger();
    EXPECT_FALSE(polling);
    // Polling is running again once the tester has closed.
    EXPECT_TRUE(View().IsPolling());
}

} // namespace
} // namespace pondix::test
