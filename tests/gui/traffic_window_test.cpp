// The communication traffic window over the real main frame: it shows the list's polls while it
// runs, stops when paused, saves what it shows, and leaves the master without a listener once
// closed.
#include "frame_fixture.h"
#include "platform/qt_control_ids.h"
#include "screenshot.h"
#include "sim/families.h"
#include "traffic/traffic_window.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pondix {
namespace {

constexpr int kCommTrafficCommand = 32790;

class TrafficWindowTest : public test::FrameTest {
protected:
    void SetUp() override {
        bus.Add(1, sim::MakeInstrument("orv3", 1));
        Watch({1});
        Open();
    }

    CTrafficWindow* OpenFromMenu() {
        QAction* command = frame->Command(kCommTrafficCommand);
        EXPECT_NE(command, nullptr);
        if (command == nullptr)
            return nullptr;
        command->trigger();
        return frame->findChild<CTrafficWindow*>();
    }
};

TEST_F(TrafficWindowTest, ShowsThePollsPausesAndSavesWhatItShows) {
    CTrafficWindow* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Communication traffic");
    EXPECT_EQ(frame->Comm().GetTrafficListener(), &window->Capture());

    Pass();
    window->Refresh();
    const QStringList polled = window->Lines();
    ASSERT_GE(polled.size(), 3);
    EXPECT_TRUE(polled[0].contains(" >>  01 03 00 00 00 11 ")) << polled[0].toStdString();
    EXPECT_TRUE(polled[0].endsWith("slave 1, read registers 40001, count 17"))
        << polled[0].toStdString();
    EXPECT_TRUE(polled[1].contains(" <<  01 03 22 ")) << polled[1].toStdString();
    EXPECT_TRUE(polled[2].endsWith("result 0 OK, attempt 1")) << polled[2].toStdString();

    // Beside the frames, the table per address: the list polls address 1 only, every poll
    // answered (the simulated line takes no time, so no reply comes near its timeout).
    QTableWidget* table = window->AddressTable();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Checksum\nerrors");
    EXPECT_EQ(table->item(0, 0)->text(), "1");
    EXPECT_GE(table->item(0, 1)->text().toInt(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), table->item(0, 1)->text()) << "answers";
    EXPECT_EQ(table->item(0, 3)->text(), "0") << "timeouts";
    EXPECT_EQ(table->item(0, 11)->text(), "") << "no timeout suggested";
    EXPECT_FALSE(window->TimeoutNote()->isVisibleTo(window));
    test::Screenshot(window, "traffic_window");

    // Paused, further polls leave no lines; continued, they do again.
    window->PauseButton()->click();
    EXPECT_TRUE(window->Paused());
    EXPECT_EQ(window->PauseButton()->text(), "&Continue");
    Pass();
    window->Refresh();
    EXPECT_EQ(window->Lines(), polled);
    window->PauseButton()->click();
    EXPECT_FALSE(window->Paused());
    Pass();
    window->Refresh();
    EXPECT_GT(window->Lines().size(), polled.size());

    const auto path = std::filesystem::temp_directory_path() / "pondix_traffic_window_test.txt";
    prompter.ExpectFileChoice(path.string());
    window->OnSave();
    EXPECT_TRUE(prompter.Prompts().empty());
    std::ifstream in(path);
    QStringList saved;
    for (std::string text; std::getline(in, text);)
        saved << QString::fromStdString(text);
    EXPECT_EQ(saved, window->Lines());
    std::filesystem::remove(path);

    // A second open raises the same window; clearing empties it.
    EXPECT_EQ(OpenFromMenu(), window);
    window->OnClear();
    EXPECT_TRUE(window->Lines().isEmpty());
    EXPECT_EQ(window->AddressTable()->rowCount(), 0);
}

TEST_F(TrafficWindowTest, ClosedWindowLeavesNoListenerAndAFailedSaveIsReported) {
    CTrafficWindow* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    prompter.ExpectFileChoice("/no such folder/traffic.txt");
    window->OnSave();
    ASSERT_EQ(prompter.Texts().size(), 1U);
    EXPECT_EQ(prompter.Texts()[0],
              "The traffic could not be written to /no such folder/traffic.txt.");

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->findChild<CTrafficWindow*>(), nullptr);
    EXPECT_EQ(frame->Comm().GetTrafficListener(), nullptr);
    Pass(); // polling goes on without a listener
}

// The line the user clicks is shown whole below the list, wrapped: a long reply's decoding reads
// there without scrolling sideways.
TEST_F(TrafficWindowTest, ClickedLineIsShownWholeBelowTheList) {
    CTrafficWindow* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    Pass();
    window->Refresh();
    QApplication::processEvents();
    const QStringList lines = window->Lines();
    ASSERT_GE(lines.size(), 2);
    QPlainTextEdit* list = window->List();
    EXPECT_GT(list->fontMetrics().horizontalAdvance(lines[1]), list->viewport()->width())
        << "the reply runs past the list's width: " << lines[1].toStdString();

    const QTextCursor reply(list->document()->findBlockByNumber(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cursorRect(reply).center());
    QApplication::processEvents();
    const QPlainTextEdit* detail = window->Detail();
    EXPECT_EQ(detail->toPlainText(), lines[1]);
    test::Screenshot(window, "traffic_detail");
    EXPECT_EQ(detail->verticalScrollBar()->maximum(), 0) << "all of it in sight";
    EXPECT_EQ(detail->horizontalScrollBar()->maximum(), 0) << "nothing beside it";

    window->OnClear();
    EXPECT_TRUE(detail->toPlainText().isEmpty());
}

} // namespace
} // namespace pondix
