/*
 * GUI tests of the main view, an instrument list polled over a simulated bus. The fixture supplies
 * the frame, bus, line, settings and prompter; Open() shows the view, and the tests call Pass()
 * between reads so polling fills the rows from the instruments' registers. The tests check the
 * list's columns and picture, which rows are listed and polled, and how names and values are
 * shown. They also check that each command or double click stops polling while its modal dialog or
 * family window runs and starts it again afterwards. Dialogs are driven through OnNextModal
 * callbacks or by replacing the view's Dialogs() hooks with lambdas, so no test waits on input.
 */
#include "comm/comm_setup_dialog.h"
#include "files/view_setup_files_dialog.h"
#include "frame_fixture.h"
#include "instrument/instrument_types.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "selection/select_addr_dialog.h"
#include "sim/families.h"
#include "windows/miv_instrument_window.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

namespace pondix::test {
namespace {

using ViewTest = FrameTest;

// What an instrument window saw when it ran.
struct Seen {
    int address = 0;
    int typeIndex = 0;
    // Starts true, so a window that never opens leaves it true and the EXPECT_FALSE checks on it
    // fail.
    bool listPolling = true;
};

TEST_F(ViewTest, ListLayoutColumnsAndPicture) {
    Open();
    QTreeWidget& list = List();
    EXPECT_EQ(list.objectName(), "id1000");
    ASSERT_EQ(list.columnCount(), 3);
    const char* titles[] = {"Instrument", "Addr.", "Value"};
    const int widths[] = {90, 60, 80};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.headerItem()->text(column), titles[column]);
        EXPECT_EQ(list.columnWidth(column), widths[column]);
    }
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list.isSortingEnabled());

    frame->resize(900, 600);
    QApplication::processEvents();
    // At 900x600 the list sits at the left edge, 255 pixels wide and as tall as the view.
    EXPECT_EQ(list.geometry(), QRect(0, 0, 255, View().height()));

    // Bitmap 146 is drawn right of the list at (295, 25).
    const QImage shot = View().grab().toImage();
    // The pixel at x=280 lies between the list's right edge (255) and the bitmap's left edge
    // (295), so it gives the background colour.
    const QColor background = shot.pixelColor(280, 200);
    int drawn = 0;
    // Samples a grid over the 242x127 bitmap area, every 11 pixels across and every 9 down: 22
    // columns by 15 rows, 330 samples. More than 20 of them differing from the background shows
    // the picture is drawn.
    for (int y = 25; y < 25 + 127; y += 9)
        for (int x = 295; x < 295 + 242; x += 11)
            drawn += shot.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(drawn, 20);
    // A point just above and to the left of the bitmap's corner must stay background.
    EXPECT_EQ(shot.pixelColor(290, 20), background);
}

TEST_F(ViewTest, FirstRunShowsAddressOneOnly) {
    bus.Add(1, FixedInstrument(2001));
    bus.Add(2, FixedInstrument(2004));
    // Two instruments answer, yet with no stored selection only address 1 is listed. Its row
    // starts with a blank name, no image, and polling on.
    Open();
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 1), "  1");
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_TRUE(RowHasImage(0, kImageNone));
    EXPECT_TRUE(View().IsPolling());

    // One pass reads address 1's type, which makes 2001 show as "ORV 3", and no prompt is raised.
    Pass();
    EXPECT_EQ(Cell(0, 0), "  ORV 3");
    EXPECT_TRUE(RowHasImage(0, kImageOrv));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewTest, RowsByTypeAndValueRules) {
    auto io = bus.Add(1, FixedInstrument(2006));
    SetScaled(*io, 40012, 1234, 1);
    auto net = bus.Add(2, FixedInstrument(2001));
    SetScaled(*net, 40012, 5000, 2);
    SetScaled(*net, 40015, 1250, 2);
    // Bit 0x0040 of register 40010 sets net mode. The row then shows register 40015 (1250 with 2
    // decimals gives 12.50) in place of 40012.
    net->SetRegister(40010, 0x0040);
    auto error = bus.Add(3, FixedInstrument(2003));
    SetScaled(*error, 40012, 5000, 2);
    // Status code 5 in register 40009 makes the value show as dashes.
    error->SetRegister(40009, 5);
    auto decimals = bus.Add(4, FixedInstrument(2004));
    // Seven decimals also make the value show as dashes.
    SetScaled(*decimals, 40012, 5000, 7);
    auto gross = bus.Add(5, FixedInstrument(5003));
    SetScaled(*gross, 40012, -75, 0);
    SetScaled(*gross, 40015, 9999, 0);
    // Address 6 has no instrument, so after the pass its row still holds the two-space start.
    Watch({1, 2, 3, 4, 5, 6});
    Open();
    Pass();

    ASSERT_EQ(Rows(), 6);
    // Values are right-aligned in eight characters, for example "   12.50" and "     -75". Unread
    // rows keep two spaces in both name and value.
    const struct {
        const char* name;
        int image;
        const char* value;
    } rows[] = {
        {"  HOLM 3", kImageOther, ""},       // I/O module: no value
        {"  ORV 3", kImageOrv, "   12.50"},  // net mode: the net weight
        {"  MIV 3", kImageMiv, "---------"}, // status code 5
        {"  ZUN 3", kImageZun, "---------"}, // decimals 7
        {"  ORV 5P", kImageOrv, "     -75"}, // gross
        {"  ", kImageNone, "  "},            // nobody at address 6
    };
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, 0), rows[row].name);
        EXPECT_TRUE(RowHasImage(row, rows[row].image));
        EXPECT_EQ(Cell(row, 2), rows[row].value);
    }
}

TEST_F(ViewTest, SilencedInstrumentEmptiesAfterOneFailedPollAndComesBack) {
    auto orv = bus.Add(1, FixedInstrument(2001));
    SetScaled(*orv, 40012, 321, 0);
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  ORV 3");
    ASSERT_EQ(Cell(0, 2), "     321");

    // With address 1 silent, one pass makes a request and one retry. The row is then cleared to
    // empty text, not the two-space start, and its image is dropped.
    bus.SetSilent(1, true);
    line.ClearExchanges();
    Pass();
    EXPECT_EQ(line.Exchanges().size(), 2U) << "one poll with one retry";
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Cell(0, 2), "");
    EXPECT_TRUE(RowHasImage(0, kImageNone));

    bus.SetSilent(1, false);
    // Once the instrument answers again, its row must refill within 10 passes. The loop stops at
    // 30, so a row that never comes back fails rather than hangs.
    int passes = 0;
    while (Cell(0, 0) != "  ORV 3" && passes < 30) {
        Pass();
        ++passes;
    }
    EXPECT_LE(passes, 10);
    EXPECT_EQ(Cell(0, 2), "     321");
    EXPECT_TRUE(RowHasImage(0, kImageOrv));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewTest, ScrollingChangesWhichRowsArePolled) {
    std::initializer_list<int> addresses = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    for (const int address : addresses)
        bus.Add(address, FixedInstrument(2001));
    Watch(addresses);
    Open();
    // At 700x260 the list cannot show all 30 rows, as the assertion checks, so only part of them
    // are in view.
    frame->resize(700, 260);
    QApplication::processEvents();
    ASSERT_LT(List().viewport()->height(),
              30 * List().visualItemRect(List().topLevelItem(0)).height());

    Pass();
    EXPECT_EQ(Cell(0, 0), "  ORV 3");
    // Row 29 is below the visible rows, so it is not polled and keeps its start text.
    EXPECT_EQ(Cell(29, 0), "  ") << "below the visible rows: not polled";

    List().scrollToBottom();
    QApplication::processEvents();
    line.ClearExchanges();
    Pass();
    EXPECT_EQ(Cell(29, 0), "  ORV 3");
    // After scrolling to the bottom, the first byte of every request must be above 10, so none of
    // the top ten addresses is read.
    for (const auto& exchange : line.Exchanges())
        EXPECT_GT(exchange.request.at(0), 10) << "only rows in view are read";
}

TEST_F(ViewTest, CommParametersOkEmptiesRowsUntilTheNextPolls) {
    auto orv = bus.Add(1, FixedInstrument(2001));
    SetScaled(*orv, 40012, 77, 0);
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  ORV 3");
    const int opens = line.OpenCount();

    // Starts true, so the check below fails if the dialog never opened.
    bool pollingDuringDialog = true;
    // Control 1009 picks 115200 baud and control 1 accepts. The callback also records whether
    // polling was on while the dialog ran.
    OnNextModal<CCommSetupDialog>([&](CCommSetupDialog* dialog) {
        pollingDuringDialog = View().IsPolling();
        FindControl<QAbstractButton>(dialog, 1009)->click(); // 115200
        FindControl<QAbstractButton>(dialog, 1)->click();
    });
    frame->Command(32771)->trigger();
    EXPECT_FALSE(pollingDuringDialog);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_EQ(line.OpenCount(), opens + 1) << "OK reopens the port";
    EXPECT_EQ(line.Settings().baudRate, 115200);
    EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, 0), 115200);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_EQ(Cell(0, 2), "  ");
    EXPECT_TRUE(RowHasImage(0, kImageNone));
    // OK resets the records, so address 1's row is blank again with noAnswer at 1, and the next
    // pass reads it afresh.
    EXPECT_EQ(View().Records()[1].noAnswer, 1);

    Pass();
    EXPECT_EQ(Cell(0, 0), "  ORV 3");
    EXPECT_EQ(Cell(0, 2), "      77");
}

TEST_F(ViewTest, CommParametersCancelChangesNothing) {
    bus.Add(1, FixedInstrument(2001));
    Open();
    Pass();
    const int opens = line.OpenCount();
    const auto stored = settings.Values();

    // Changes several controls, including combo 1396 set to NONE, then presses control 2. None of
    // this may reach the line or the stored settings.
    OnNextModal<CCommSetupDialog>([&](CCommSetupDialog* dialog) {
        FindControl<QAbstractButton>(dialog, 1000)->click();
        FindControl<QAbstractButton>(dialog, 1012)->click();
        FindControl<QComboBox>(dialog, 1396)->setCurrentIndex(0); // NONE
        FindControl<QAbstractButton>(dialog, 2)->click();
    });
    frame->Command(32771)->trigger();
    EXPECT_TRUE(View().IsPolling());
    EXPECT_EQ(line.OpenCount(), opens);
    EXPECT_EQ(settings.Values(), stored);
    // The port name and the 9600 baud stay as they were.
    EXPECT_EQ(frame->CommSetup().PortName(), kSimDevice);
    EXPECT_EQ(frame->CommSetup().BaudRate(), 9600);
    EXPECT_EQ(Cell(0, 0), "  ORV 3");
}

TEST_F(ViewTest, DoubleClickOpensTheFamilyWindowWithPollingStopped) {
    bus.Add(1, FixedInstrument(5003));
    bus.Add(2, FixedInstrument(2004));
    bus.Add(3, FixedInstrument(2007));
    Watch({1, 2, 3});
    Open();
    Pass();

    struct Opened {
        const char* family;
        int address;
        int typeIndex;
        bool polling;
    };
    std::vector<Opened> opened;
    // Makes a window hook that records the family, the address, the type index and whether the
    // list was polling when it ran.
    auto window = [&](const char* family) {
        // family is captured by copy because the outer lambda's parameter ends with that call;
        // opened is captured by reference.
        return [&, family](QWidget*, int address, int typeIndex) {
            opened.push_back({family, address, typeIndex, View().IsPolling()});
        };
    };
    View().Dialogs().orvWindow = window("ORV");
    View().Dialogs().zunWindow = window("ZUN");
    View().Dialogs().mivWindow = window("MIV");

    auto doubleClick = [&](int row) { DoubleClickRow(row); };
    doubleClick(0);
    doubleClick(1);
    doubleClick(2); // an I/O module has no window
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_STREQ(opened[0].family, "ORV");
    EXPECT_EQ(opened[0].address, 1);
    EXPECT_EQ(opened[0].typeIndex, kTypeOrv5P);
    // The ORV hook ran with polling off, and polling is on again once it returns.
    EXPECT_FALSE(opened[0].polling);
    EXPECT_STREQ(opened[1].family, "ZUN");
    EXPECT_EQ(opened[1].address, 2);
    EXPECT_EQ(opened[1].typeIndex, kTypeZun3);
    EXPECT_TRUE(View().IsPolling());

    // A family whose window is not there yet: nothing happens.
    View().Dialogs().zunWindow = nullptr;
    // With the ZUN hook cleared, a double click on the ZUN row opens nothing, raises no prompt,
    // and leaves polling on.
    doubleClick(1);
    EXPECT_EQ(opened.size(), 2U);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_TRUE(View().IsPolling());
}

TEST_F(ViewTest, TheFamilyWindowsRunModallyForTheirAddress) {
    bus.Add(1, sim::MakeInstrument("orv5p", 1));
    bus.Add(2, sim::MakeInstrument("zun3", 2));
    bus.Add(3, sim::MakeInstrument("miv3", 3));
    Watch({1, 2, 3});
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  ORV 5P");

    Seen orv;
    // Each callback records what the real window saw and then rejects it, so its modal run
    // returns.
    OnNextModal<COrvInstrument>([&](COrvInstrument* window) {
        orv = {window->Address(), window->WindowTypeIndex(), View().IsPolling()};
        window->reject();
    });
    DoubleClickRow(0);
    EXPECT_EQ(orv.address, 1);
    EXPECT_EQ(orv.typeIndex, kTypeOrv5P);
    EXPECT_FALSE(orv.listPolling);
    EXPECT_TRUE(View().IsPolling());

    Seen zun;
    OnNextModal<CZunInstrument>([&](CZunInstrument* window) {
        zun = {window->Address(), window->WindowTypeIndex(), View().IsPolling()};
        window->reject();
    });
    DoubleClickRow(1);
    EXPECT_EQ(zun.address, 2);
    EXPECT_EQ(zun.typeIndex, kTypeZun3);
    EXPECT_FALSE(zun.listPolling);

    Seen miv;
    OnNextModal<CMivInstrument>([&](CMivInstrument* window) {
        miv = {window->Address(), window->WindowTypeIndex(), View().IsPolling()};
        window->reject();
    });
    DoubleClickRow(2);
    EXPECT_EQ(miv.address, 3);
    EXPECT_EQ(miv.typeIndex, kTypeMiv3);
    EXPECT_FALSE(miv.listPolling);
    // All three windows have closed and no modal widget remains.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewTest, PelHasNoWindowButAMessage) {
    bus.Add(1, FixedInstrument(2002));
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  PEL 3");
    DoubleClickRow(0);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const Prompt& prompt = prompter.Prompts()[0];
    EXPECT_EQ(prompt.text, "PEL 3 not implemented yet !!!");
    EXPECT_EQ(prompt.icon, PromptIcon::None);
    EXPECT_EQ(prompt.buttons, PromptButtons::Ok);
    EXPECT_EQ(prompt.caption, PromptCaption::AppTitle);
    // The prompt's owner is the view, not the frame.
    EXPECT_EQ(prompt.owner, ToOwnerHandle(&View()));
    EXPECT_TRUE(View().IsPolling());
}

TEST_F(ViewTest, CommandsWithoutTheirDialogsAreDisabledUntilWired) {
    Open();
    // All ten commands are enabled with the fixture's default hooks.
    for (const int id : {32771, 32772, 32773, 32774, 32782, 32783, 57664, 57665, 59392, 59393})
        EXPECT_TRUE(frame->Command(id)->isEnabled()) << id;
    // Clearing a hook and calling UpdateCommands disables that hook's command.
    View().Dialogs().softwareUpgrade = nullptr;
    frame->UpdateCommands();
    EXPECT_FALSE(frame->Command(32782)->isEnabled());

    bool testerPolling = true;
    // Setting the tester hook enables command 32783, and triggering it runs the hook with polling
    // off.
    View().Dialogs().commTester = [&](QWidget*) { testerPolling = View().IsPolling(); };
    frame->UpdateCommands();
    ASSERT_TRUE(frame->Command(32783)->isEnabled());
    frame->Command(32783)->trigger();
    EXPECT_FALSE(testerPolling);
    EXPECT_TRUE(View().IsPolling());
}

TEST_F(ViewTest, SetUpFileViewerRunsWhileTheListPolls) {
    bus.Add(1, FixedInstrument(2001));
    Open();
    bool shown = false;
    bool polling = false;
    // Unlike the other dialogs, this viewer runs with polling on, and the list's row fills while
    // it is shown.
    OnNextModal<CViewSetUpFiles>([&](CViewSetUpFiles* viewer) {
        shown = true;
        polling = View().IsPolling();
        // The list's timer is served by the viewer's event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(0, 0) == "  ORV 3"; }, 5000));
        viewer->reject();
    });
    frame->Command(32774)->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(polling);
    EXPECT_TRUE(View().IsPolling());
}

TEST_F(ViewTest, InstrumentsSheetOkStoresAndRebuildsTheSelection) {
    bus.Add(1, FixedInstrument(2001));
    bus.Add(9, FixedInstrument(2003));
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  ORV 3");

    bool accept = true;
    // The hook sees address 1 selected and typed as ORV 3 by the first pass, then adds addresses 9
    // and 200. When accept is false it also deselects address 1, and the false result must discard
    // all of these changes.
    View().Dialogs().chooseInstruments = [&](QWidget*, InstrRecords& records) {
        EXPECT_EQ(records[1].selected, 1) << "the sheet starts from the current selection";
        EXPECT_EQ(records[1].typeIndex, kTypeOrv3);
        records[1].selected = accept ? 1 : 0;
        records[9].selected = 1;
        records[200].selected = 1;
        return accept;
    };
    frame->UpdateCommands();

    accept = false;
    frame->Command(32772)->trigger();
    // On Cancel the list keeps its one row and address 9 is not stored.
    EXPECT_EQ(Rows(), 1) << "Cancel keeps the list";
    EXPECT_FALSE(settings.Contains("Instr to view", "9"));

    accept = true;
    frame->Command(32772)->trigger();
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 1), "  1");
    EXPECT_EQ(Cell(0, 0), "  ") << "the records are reset";
    EXPECT_EQ(Cell(1, 1), "  9");
    EXPECT_EQ(Cell(2, 1), "  200");
    // Every address from 1 to 247 is written: 1 for the three chosen addresses and 0 for the rest.
    for (int address = 1; address <= 247; ++address) {
        const int expected = (address == 1 || address == 9 || address == 200) ? 1 : 0;
        EXPECT_EQ(settings.GetInt("Instr to view", std::to_string(address), -1), expected)
            << address;
    }
    EXPECT_TRUE(View().IsPolling());
    // The rebuilt list polls again, so row 1 (address 9) gets its type.
    Pass();
    EXPECT_EQ(Cell(1, 0), "  MIV 3");
}

TEST_F(ViewTest, SelectInstrumentOpensTheWindowOfTheChosenAddress) {
    bus.Add(17, sim::MakeInstrument("zun3", 17));
    Open();
    bool pollingDuringSelect = true;
    // The address dialog runs with polling off. Typing 17 in control 1000 and accepting opens the
    // ZUN window for address 17.
    OnNextModal<CSelectAddrDialog>([&](CSelectAddrDialog* dialog) {
        pollingDuringSelect = View().IsPolling();
        FindControl<QLineEdit>(dialog, 1000)->setText("17");
        dialog->accept();
    });
    Seen zun;
    OnNextModal<CZunInstrument>([&](CZunInstrument* window) {
        zun = {window->Address(), window->WindowTypeIndex(), View().IsPolling()};
        window->reject();
    });
    frame->Command(32773)->trigger();
    EXPECT_FALSE(pollingDuringSelect);
    EXPECT_EQ(zun.address, 17);
    EXPECT_EQ(zun.typeIndex, kTypeZun3);
    EXPECT_FALSE(zun.listPolling);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Enter on a row opens it as a double click does.
TEST_F(ViewTest, EnterOnARowOpensItsWindow) {
    bus.Add(1, FixedInstrument(2001));
    Open();
    Pass();
    std::vector<int> opened;
    View().Dialogs().orvWindow = [&](QWidget*, int address, int) { opened.push_back(address); };
    // The row must be current and the list focused before Return reaches it.
    List().setCurrentItem(List().topLevelItem(0));
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<int>{1});
}

// The window's size and position and the list's width are kept between two runs with the same
// settings; a first run places the window by the screen.
TEST_F(ViewTest, WindowGeometryAndListWidthAreKeptBetweenRuns) {
    Open();
    QApplication::processEvents();
    frame->setGeometry(40, 50, 700, 500);
    // Moves the splitter so the list width differs from kListWidth; the restored width can then
    // only have come from settings.
    View().Splitter()->setSizes({320, 380});
    QApplication::processEvents();
    const int listWidth = List().width();
    EXPECT_NE(listWidth, CPondixView::kListWidth);
    const QSize size = frame->size();
    frame->close();
    frame.reset();
    // Once the frame is closed and destroyed, the list width is stored under Window/ListWidth.
    EXPECT_EQ(settings.GetInt("Window", "ListWidth", 0), listWidth);

    Open();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), size);
    EXPECT_EQ(List().width(), listWidth);
    EXPECT_EQ(List().height(), View().height()) << "the list takes the whole height";
}

} // namespace
} // namespace pondix::test
