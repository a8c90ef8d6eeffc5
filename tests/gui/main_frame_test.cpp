/*
 * Drives the main window and the application's start-up offscreen, against a simulated bus line, a
 * scripted prompter and in-memory settings. FrameTest supplies frame, line, bus and prompter, and
 * Open() builds the window. The tests read the menu, toolbar and status bar, trigger commands by
 * numeric id through Command(), and check what the prompter recorded. StartUpTest instead builds
 * the whole application object from AppOverrides, optionally with the simulated line and virtual
 * clock. The geometry helper and the start-option parser are checked without any window.
 */
#include "app/about_dialog.h"
#include "app/application_window.h"
#include "comm/comm_setup_dialog.h"
#include "frame_fixture.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "upgrade/software_upgrade_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace pondix::test {
namespace {

using MainFrameTest = FrameTest;

// The menu as "Title: item, item, -, item" lines, separators as "-".
QStringList MenuLines(QMenuBar& bar) {
    // Each top-level action's menu() is dereferenced without a check, so every action on the bar
    // must carry a menu. Texts keep their '&' mnemonics. A File menu with Open, a separator and
    // Exit becomes "&File: Open, -, Exit".
    QStringList lines;
    for (QAction* top : bar.actions()) {
        QStringList items;
        for (QAction* item : top->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        lines << top->text() + ": " + items.join(", ");
    }
    return lines;
}

// The whole menu tree is compared as one list, so an added, dropped or reordered item fails. The
// commands are then checked one by one.
TEST_F(MainFrameTest, MenuCommandsAndTheirPrompts) {
    Open();
    EXPECT_EQ(
        MenuLines(*frame->menuBar()),
        (QStringList{"&File: &Edit set-up file..., Service &report..., -, E&xit",
                     "&View: &Toolbar, &Status Bar, -, &Instruments...., Communication &traffic, "
                     "-, Start &logging..., Sto&p logging",
                     "&Options: &Communication parameters",
                     "&Instrument: Select &instrument..., &Set-up files, -, &Communication "
                     "tester, Instrument software &upgrade",
                     "&Help: &About Pondix..."}));

    // One row per command: the id given to Command(), the status-bar prompt and the tool tip. The
    // last two rows use named ids instead of numbers.
    const struct {
        int id;
        const char* statusTip;
        const char* toolTip;
    } prompts[] = {
        {32771, "Change communication parameters", "Communication parameters"},
        {32772, "Select/search instruments to view in main window", "Instruments to view"},
        {32773, "Select one instrument address", "Select one instrument"},
        {32774, "Display/print set-up files", "Display/print set-up files"},
        {57664, "Display program information, version number and copyright", "About"},
        {57665, "Quit the application", "Exit"},
        {32790, "Show every frame sent and received on the line", "Communication traffic"},
        {32799, "Write a report of the line and its instruments into a folder", "Service report"},
        {32802, "Edit a set-up file without the instrument", "Edit set-up file"},
        {ctl::kStartListLog, "Write the live values of the list to a CSV file, one line per poll",
         "Start logging"},
        {ctl::kStopListLog, "Stop writing the live values to the log file", "Stop logging"},
    };
    for (const auto& p : prompts) {
        QAction* action = frame->Command(p.id);
        // ASSERT ends the test on a missing action, because the next lines dereference it.
        // Streaming the id makes a failure name the command.
        ASSERT_NE(action, nullptr) << p.id;
        // arg() writes the id in decimal, so 32771 must give "id32771". The toolbar test reads the
        // buttons through these names.
        EXPECT_EQ(action->objectName(), QStringLiteral("id%1").arg(p.id));
        EXPECT_EQ(action->statusTip(), p.statusTip) << p.id;
        EXPECT_EQ(action->toolTip(), p.toolTip) << p.id;
    }
    EXPECT_EQ(frame->windowTitle(), "Pondix");
}

// "Edit set-up file..." asks for any set-up file and opens it in the set-up sheet, whose reader
// refuses a file that is not there.
TEST_F(MainFrameTest, EditSetUpFileChoosesAFileForTheSheet) {
    Open();
    const std::string missing = "/nonexistent/scale.orv";
    // The file dialog is answered with a path that does not exist. The test then checks three
    // things: one open (not save) request was made, its filter holds *.orv, and the sheet's
    // refusal reached the user as a single text.
    prompter.ExpectFileChoice(missing);
    frame->Command(32802)->trigger();
    // ASSERT before indexing [0], which would be out of range on an empty list.
    ASSERT_EQ(prompter.FileChoices().size(), 1U);
    EXPECT_FALSE(prompter.FileChoices()[0].save);
    EXPECT_NE(prompter.FileChoices()[0].filter.find("*.orv"), std::string::npos);
    const std::vector<std::string> texts = prompter.Texts();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_NE(texts[0].find("No such file"), std::string::npos) << texts[0];
}

TEST_F(MainFrameTest, ToolBarAndStatusBar) {
    Open();
    QToolBar* bar = frame->ToolBar();
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    for (QAction* action : bar->actions())
        buttons << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    // Separators appear as "-", and the other buttons by the "id<number>" object names checked in
    // the menu test.
    EXPECT_EQ(buttons, (QStringList{"id32772", "id32771", "id32773", "id32774", "-", "id57664"}));
    EXPECT_EQ(bar->iconSize(), QSize(16, 15));
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        }
    }

    // The idle prompt shows until a command's prompt covers it.
    auto* idle = frame->statusBar()->findChild<QLabel*>();
    // findChild takes the first QLabel under the status bar as the idle label.
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->text(), "Ready");
    EXPECT_TRUE(idle->isVisible());
    // showStatusText sends a status tip to the frame, which the status bar shows as a temporary
    // message. QStatusBar hides its normal widgets while such a message shows, which is why the
    // idle label turns invisible.
    frame->Command(32771)->showStatusText(frame.get());
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Change communication parameters");
    EXPECT_FALSE(idle->isVisible());
    // Clearing the temporary message makes QStatusBar show its normal widgets again.
    frame->statusBar()->clearMessage();
    EXPECT_TRUE(idle->isVisible());

    // View commands hide and show the bars.
    frame->Command(59392)->trigger();
    EXPECT_FALSE(bar->isVisible());
    frame->Command(59392)->trigger();
    EXPECT_TRUE(bar->isVisible());
    frame->Command(59393)->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    frame->Command(59393)->trigger();
    EXPECT_TRUE(frame->statusBar()->isVisible());
}

TEST(MainFrameGeometry, SevenEighthsCentred) {
    // Seven eighths of the area each way, centred: 1280*7/8 = 1120 and (1280-1120)/2 = 80; 800*7/8
    // = 700 and (800-700)/2 = 50.
    EXPECT_EQ(InitialFrameGeometry(QRect(0, 0, 1280, 800)), QRect(80, 50, 1120, 700));
    // Integer arithmetic throughout: 1195 * 8 / 7 = 1365, 672 * 8 / 7 = 768.
    EXPECT_EQ(InitialFrameGeometry(QRect(0, 0, 1366, 768)), QRect(85, 48, 1195, 672));
    // The area's own origin is added. Here 600*7/8 = 525 and (600-525)/2 = 37 after truncation, so
    // the top is 30+37.
    EXPECT_EQ(InitialFrameGeometry(QRect(1920, 30, 800, 600)), QRect(1920 + 50, 30 + 37, 700, 525));
}

TEST_F(MainFrameTest, WithoutAPortTheWindowStillOpens) {
    // The open fails with NotFound while an instrument sits at address 1. Any poll that did reach
    // the line would therefore show up in its exchanges.
    line.SetOpenFailure(OpenError::NotFound, "No such file or directory");
    bus.Add(1, FixedInstrument(2001));
    Open();
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const Prompt& prompt = prompter.Prompts()[0];
    // rfind with position 0 only matches at the start, so the prompt must begin with this
    // sentence. The system error text follows later in the prompt.
    EXPECT_EQ(prompt.text.rfind("Can not open serial communication port.", 0), 0U) << prompt.text;
    EXPECT_NE(prompt.text.find("No such file or directory"), std::string::npos) << prompt.text;
    EXPECT_EQ(prompt.icon, PromptIcon::Error);
    EXPECT_EQ(prompt.caption, PromptCaption::AppTitle);
    // The error box is owned by the frame, compared through its platform owner handle.
    EXPECT_EQ(prompt.owner, ToOwnerHandle(frame.get()));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(View().IsPolling());

    // Polling goes on quietly; no poll reaches the line.
    for (int tick = 0; tick < 20; ++tick)
        View().OnPollTimer();
    // Twenty poll ticks add no second prompt and no exchange, so polling a closed port fails
    // quietly. The first row's cell stays two spaces.
    EXPECT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_TRUE(line.Exchanges().empty());
    EXPECT_EQ(Cell(0, 0), "  ");
}

TEST_F(MainFrameTest, AboutCommandRunsTheAboutBox) {
    Open();
    bool shown = false;
    // The handler receives the next CAboutDlg run modally. Accepting it ends that run so trigger()
    // returns, and shown proves the command opened it.
    OnNextModal<CAboutDlg>([&](CAboutDlg* about) {
        shown = true;
        about->accept();
    });
    frame->Command(57664)->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(MainFrameTest, ClosingTheWindowClosesThePort) {
    Open();
    ASSERT_TRUE(frame->Comm().IsPortOpen());
    // Destroying the frame must close the port, which the simulated line reports through IsOpen.
    frame.reset();
    EXPECT_FALSE(line.IsOpen());
}

// Start-up through the application object, with the user's settings in memory.
class StartUpTest : public ::testing::Test {
protected:
    // An empty port list means no serial port on the machine, which
    // NoPortReportedAndTheWindowOpens relies on.
    StartUpTest() { ports.SetPorts({}); }
    // EnableSplashScreen is static, so its switch outlives the fixture; switching it off here
    // keeps it out of later tests.
    ~StartUpTest() override { CSplashWnd::EnableSplashScreen(false); }

    // With realLine false, the application gets the simulated bus line and virtual clock; true
    // leaves both unset so it opens a line itself, as the --demo tests need. Assigning make_unique
    // builds the new app before the old one is released, which is why SplashUnlessSwitchedOff
    // resets app first.
    CPondixApp& App(bool realLine = false) {
        AppOverrides overrides;
        overrides.settings = &settings;
        overrides.ports = &ports;
        overrides.prompter = &prompter;
        if (!realLine) {
            overrides.line = &line;
            overrides.clock = &clock;
        }
        app = std::make_unique<CPondixApp>(overrides);
        return *app;
    }

    sim::Bus bus;
    sim::BusLine line{bus};
    MemorySettings settings;
    FixedPortLister ports;
    VirtualClock clock;
    ScriptedPrompter prompter;
    // Declared last, so it is destroyed first, before the line, settings, ports and prompter it
    // holds pointers to.
    std::unique_ptr<CPondixApp> app;
};

TEST_F(StartUpTest, SplashUnlessSwitchedOff) {
    ASSERT_TRUE(App().InitInstance({"pondix", "--nosplash"}));
    // With --nosplash no splash window exists at all.
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    app.reset();

    ASSERT_TRUE(App().InitInstance({"pondix"}));
    // The splash comes over the frame once the frame is up.
    ASSERT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() != nullptr; }, 5000));
    EXPECT_TRUE(CSplashWnd::Current()->isVisible());
    // Allows up to 2 pixels of Manhattan distance between the splash centre and the frame centre.
    EXPECT_LE(
        (CSplashWnd::Current()->geometry().center() - app->MainFrame()->frameGeometry().center())
            .manhattanLength(),
        2)
        << "centred over the frame";
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_EQ(app->MainFrame()->windowTitle(), "Pondix");
}

TEST_F(StartUpTest, NoPortReportedAndTheWindowOpens) {
    // No port on the machine, none stored.
    ASSERT_TRUE(App().InitInstance({"pondix", "--nosplash"}));
    // No port is listed and none is stored, so exactly one can-not-open prompt appears. The window
    // still opens and polls, with one row in its list.
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text.rfind("Can not open serial communication port.", 0), 0U);
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_TRUE(app->MainFrame()->View()->IsPolling());
    EXPECT_EQ(app->MainFrame()->View()->List()->topLevelItemCount(), 1);
}

TEST(StartOptions, Switches) {
    // Splash is on and demo off by default. An unknown switch does not stop the parse, so --demo
    // after --unknown still counts.
    EXPECT_TRUE(ParseStartOptions({"pondix"}).splash);
    EXPECT_FALSE(ParseStartOptions({"pondix"}).demo);
    EXPECT_FALSE(ParseStartOptions({"pondix", "--nosplash"}).splash);
    EXPECT_TRUE(ParseStartOptions({"pondix", "--demo", "--nosplash"}).demo);
    EXPECT_TRUE(ParseStartOptions({"pondix", "--unknown", "--demo"}).demo);
}

// --demo: the program's own line, on its thread, opens the simulated line by its name.
TEST_F(StartUpTest, DemoShowsTheSimulatedInstrumentsAndLeavesTheSettingsAlone) {
    settings.SetInt(kCommSection, kBaudValue, 4800);
    settings.SetText(kCommSection, kComPortValue, "/dev/ttyUSB7");
    // The settings are snapshotted after a non-default baud and port are stored. The final
    // comparison then catches any write the demo run makes, including the baud change made in the
    // dialog below.
    const auto before = settings.Values();

    ASSERT_TRUE(App(true).InitInstance({"pondix", "--demo", "--nosplash"}));
    CMainFrame& frame = *app->MainFrame();
    const std::string device = kSimulatedLineName;
    // No prompt at all: the demo line opens where the stored port would not.
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(frame.CommSetup().PortName(), device);
    ASSERT_TRUE(frame.Comm().IsPortOpen());

    QTreeWidget& list = *frame.View()->List();
    ASSERT_EQ(list.topLevelItemCount(), 6);
    const QStringList names = {"  ORV 3", "  ORV 5P", "  MIV 3", "  ZUN 3", "  PEL 3", "  HOLM 3"};
    const QStringList addresses = {"  1", "  2", "  3", "  4", "  5", "  10"};
    // Addresses are set at once, while names arrive through polling, so each name is awaited for
    // up to ten seconds.
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(list.topLevelItem(row)->text(1), addresses[row]);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return list.topLevelItem(row)->text(0) == names[row]; }, 10000))
            << list.topLevelItem(row)->text(0).toStdString();
    }
    // The third column fills for the first five rows only; the sixth row, at address 10, keeps it
    // empty.
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !list.topLevelItem(row)->text(2).trimmed().isEmpty(); }, 10000))
            << row;
    EXPECT_EQ(list.topLevelItem(5)->text(2), "");

    // The line parameters dialog offers the simulated line, and its OK stays in the run.
    QStringList lines;
    QString current;
    // Every combo entry and the preselected one are recorded. The handler then picks 38400 and
    // confirms with control 1, as the rate checked afterwards shows.
    OnNextModal<CCommSetupDialog>([&](CCommSetupDialog* dialog) {
        auto* combo = FindControl<QComboBox>(dialog, 1396);
        for (int i = 0; i < combo->count(); ++i)
            lines << combo->itemText(i);
        current = combo->currentText();
        FindControl<QAbstractButton>(dialog, 1007)->click(); // 38400
        FindControl<QAbstractButton>(dialog, 1)->click();
    });
    frame.Command(32771)->trigger();
    // The simulated line is listed by its device name plus a suffix, and is preselected because
    // the demo opened it.
    const QString simLine = QString::fromStdString(device) + " (Pondix simulated line)";
    EXPECT_TRUE(lines.contains(simLine)) << lines.join(" | ").toStdString();
    EXPECT_EQ(current, simLine);
    EXPECT_EQ(frame.Comm().GetBaudRate(), 38400);
    // After the rate change the first row must show its name again, so polling goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.topLevelItem(0)->text(0) == "  ORV 3"; }, 10000));

    // The demonstration holds the simulated boot loaders' keys: a default set-up is taken.
    prompter.Clear();
    prompter.ExpectQuestion(PromptAnswer::Yes);
    OnNextModal<CSoftwareUpgradeDialog>([&](CSoftwareUpgradeDialog* upgrade) {
        // Address 1, then default set-up, then close, all inside the modal upgrade dialog.
        FindControl<QLineEdit>(upgrade, ctl::kUpgradeAddress)->setText("1");
        FindControl<QAbstractButton>(upgrade, ctl::kDefaultSetUp)->click();
        FindControl<QAbstractButton>(upgrade, ctl::kClose)->click();
    });
    frame.Command(32782)->trigger();
    EXPECT_EQ(prompter.Texts().back(), "Default set-up operation successful!");

    // Even the dialog's OK left the stored settings as they were.
    EXPECT_EQ(settings.Values(), before) << "the user's settings are untouched";
    app.reset();
}

// The program's own line on the simulated line: garbled replies and an adapter that goes away
// only empty rows.
TEST_F(StartUpTest, GarbledRepliesAndAVanishedLineOnlyEmptyRows) {
    ASSERT_TRUE(App(true).InitInstance({"pondix", "--demo", "--nosplash"}));
    CMainFrame& frame = *app->MainFrame();
    QTreeWidget& list = *frame.View()->List();
    // Waits up to ten seconds for a row's first column to read name. An empty name means the row
    // was cleared.
    auto named = [&](int row, const char* name) {
        return QTest::qWaitFor([&] { return list.topLevelItem(row)->text(0) == name; }, 10000);
    };
    ASSERT_TRUE(named(0, "  ORV 3"));

    const sim::Fault faults[] = {sim::Fault::Garbage(), sim::Fault::Truncate(4),
                                 sim::Fault::CorruptCrc(), sim::Fault::WrongAddress()};
    for (const auto& fault : faults) {
        // Two bad replies in a row: the poll and its retry fail.
        app->Demo()->GetBus().InjectFault(fault, 2, 1);
        // The row empties once the poll and its retry fail, then regains its name when the faults
        // are used up.
        EXPECT_TRUE(named(0, "")) << static_cast<int>(fault.kind);
        EXPECT_TRUE(named(0, "  ORV 3")) << static_cast<int>(fault.kind);
    }

    // With the adapter gone every row empties, while the window stays up, keeps polling and
    // prompts nothing.
    app->Demo()->Vanish();
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(named(row, "")) << row;
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.View()->IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty()) << "polling never reports";
    app.reset();
}

} // namespace
} // namespace pondix::test
