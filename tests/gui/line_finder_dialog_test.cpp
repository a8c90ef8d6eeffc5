// Finding the line's settings in its windows: the finder runs in the procedure window to its
// end, the settings found are listed with what answered, and one is taken as the line parameters
// after the user said yes.
#include "comm/comm_setup.h"
#include "modal_helper.h"
#include "screenshot.h"
#include "selection/line_finder_dialog.h"
#include "sim_line_fixture.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace pondix {
namespace {

// Instruments at 19200 baud, even parity: silent at any other setting.
class OneSettingLine : public sim::BusLine {
public:
    using BusLine::BusLine;
    // Reports every byte as written but passes the request to the bus only at 19200 baud with
    // parity 'E', so at any other setting the instruments never answer.
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override {
        if (Settings().baudRate != 19200 || Settings().parity != 'E')
            return count;
        return BusLine::Write(data, count, totalTimeoutMs);
    }
};

// Members are built in declaration order, so the bus exists before the line that wraps it, and the
// setup and line exist before the comm that takes them.
class LineFinderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Add(3, sim::MakeInstrument("orv3", 3));
        bus.Add(7, sim::MakeInstrument("zun3", 7));
        setup.SetPortName("sim");
        // The port opens at the setup's stored settings, which the finder run later changes and
        // restores.
        ASSERT_TRUE(comm.OpenPort());
    }

    sim::Bus bus;
    OneSettingLine line{bus};
    test::VirtualClock clock;
    test::ScriptedPrompter prompter;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
};

TEST_F(LineFinderDialogTest, FindsTheSettingAndTakesItAfterAsking) {
    CLineFinderDialog finder(comm, nullptr, 1, 8);
    // The screenshot is taken while exec() runs the dialog modally.
    test::OnNextModal<CLineFinderDialog>(
        [](CLineFinderDialog* dialog) { test::Screenshot(dialog, "line_finder_running"); });
    finder.exec();
    ASSERT_EQ(finder.End(), ProcedureEnd::Done);
    EXPECT_EQ(setup.BaudRate(), 9600) << "the line is set back after the run";

    CLineSettingsFoundDialog found(comm, finder.Finder().Results(), true);
    found.show();
    test::Screenshot(&found, "line_settings_found");
    QTreeWidget* tree = found.Results();
    // Only the 19200 even setting gets answers, so it is the only row, with one child per
    // instrument that replied.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem* setting = tree->topLevelItem(0);
    EXPECT_EQ(setting->text(0), "19200 baud, parity even");
    ASSERT_EQ(setting->childCount(), 2);
    EXPECT_EQ(setting->child(0)->text(0), "Address 3: ORV 3, serial no. 120-0103");
    EXPECT_EQ(setting->child(1)->text(0), "Address 7: ZUN 3, serial no. 120-0407");

    // No: nothing changes. Yes: stored and the port opened again with it.
    ASSERT_TRUE(found.UseButton()->isEnabled());
    // A No answer makes OnUse return false and leaves the stored baud at 9600.
    prompter.ExpectQuestion(PromptAnswer::No);
    EXPECT_FALSE(found.OnUse());
    EXPECT_EQ(setup.BaudRate(), 9600);
    prompter.ExpectQuestion(PromptAnswer::Yes);
    found.UseButton()->click();
    // The first prompt was the refused one, so the Yes question is the second.
    ASSERT_EQ(prompter.Prompts().size(), 2U);
    EXPECT_EQ(prompter.Prompts()[1].text, "Use 19200 baud, parity even as the line "
                                          "parameters?\nThe port is opened again with them.");
    EXPECT_EQ(setup.BaudRate(), 19200);
    EXPECT_EQ(setup.ParityLetter(), 'E');
    EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, 0), 19200);
    EXPECT_EQ(settings.GetText(kCommSection, kParityValue, ""), "E");
    EXPECT_EQ(line.Settings().baudRate, 19200);
    std::uint16_t type = 0;
    // This read succeeds only because the port was opened again at 19200 even; any other setting
    // would go unanswered.
    EXPECT_EQ(comm.ReadRegisters(3, 40001, 1, Exchange::Silent(), &type), kModbusOk);
    EXPECT_FALSE(found.isVisible());
}

TEST_F(LineFinderDialogTest, NothingFoundIsSaidAndNothingCanBeTaken) {
    // An empty result list gives no rows and a disabled Use button, and OnUse returns false
    // without asking anything.
    CLineSettingsFoundDialog found(comm, {}, false);
    EXPECT_EQ(found.Results()->topLevelItemCount(), 0);
    EXPECT_FALSE(found.UseButton()->isEnabled());
    EXPECT_FALSE(found.OnUse());
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
