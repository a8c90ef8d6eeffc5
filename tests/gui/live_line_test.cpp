// The live list and an instrument window on the real serial layer, polling on their own timers
// with the poll's own timeout, against the demonstration's instruments on a pseudo-terminal: at
// the pace of a real line every row stays steady, and a line that vanishes and comes back behind
// its link is used again without a restart and without a word.
#include "app/main_frame_window.h"
#include "app/pondix_view.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "demo_line_frame_fixture.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "windows/orv_instrument_window.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace pondix::test {
namespace {

constexpr int kWaitMs = 10000;
const char* const kNames[] = {"  ORV 3", "  ORV 5P", "  MIV 3", "  ZUN 3", "  PEL 3", "  HOLM 3"};
constexpr int kOrvWeightField = 1010;
constexpr int kOrvStatusField = 1017;
constexpr int kCommunicationErrorText = 10030;
constexpr int kIdlePromptText = 57345; // "Ready"

class LiveLineTest : public DemoLineFrameTest {
protected:
    // Serves the demonstration's instruments with wire timing at baud and opens the frame on them.
    void Start(int baud, const std::string& link = {}) {
        sim::PtyHost::Options options;
        options.wireBaud = baud;
        options.linkPath = link;
        OpenOnDemoLine(baud, options);
    }

    QString Name(int row) { return List().topLevelItem(row)->text(0); }
    bool AllNamed() {
        for (int row = 0; row < static_cast<int>(std::size(kNames)); ++row) {
            if (Name(row) != kNames[row])
                return false;
        }
        return true;
    }
    // Whether the status bar says the text (its idle prompt, or what replaces it).
    bool StatusSays(const QString& text) {
        const auto labels = frame->statusBar()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->text() == text; });
    }
    // The interval between two tries to open the lost line again passes, and a try is made
    // (without the wait, the next try is a second away).
    void NextTryToReopen() {
        const int before = line.Opens();
        clock.Advance(std::int64_t{kReopenIntervalMs} * 1000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return line.Opens() > before; }, kWaitMs));
    }
    bool AllEmpty() {
        for (int row = 0; row < static_cast<int>(std::size(kNames)); ++row) {
            if (!Name(row).isEmpty())
                return false;
        }
        return true;
    }
};

// Seconds of polling at the wire's pace, as a user watches the list.
class LiveLineSoak : public LiveLineTest {};

// A reply held back until its last byte missed the poll's timeout now and then, and its row went
// empty for a tick; a reply that comes byte by byte is read in time.
TEST_F(LiveLineSoak, EveryRowStaysSteadyAtTheSlowRates) {
    for (const int baud : {9600, 19200}) {
        SCOPED_TRACE(baud);
        Start(baud);
        ASSERT_EQ(List().topLevelItemCount(), 6);
        ASSERT_TRUE(QTest::qWaitFor([&] { return AllNamed(); }, kWaitMs));

        int blinks = 0;
        const auto watch = QObject::connect(List().model(), &QAbstractItemModel::dataChanged,
                                            [&](const QModelIndex& from, const QModelIndex& to) {
                                                for (int row = from.row(); row <= to.row(); ++row) {
                                                    if (from.column() == 0 && Name(row).isEmpty())
                                                        ++blinks;
                                                }
                                            });
        const std::uint64_t framesBefore = host->FramesReceived();
        QTest::qWait(4000);
        QObject::disconnect(watch);
        // Several rounds over all six rows were polled meanwhile.
        EXPECT_GE(host->FramesReceived() - framesBefore, 24U);
        EXPECT_EQ(blinks, 0);
        EXPECT_TRUE(AllNamed());
        EXPECT_TRUE(prompter.Prompts().empty());

        frame.reset();
        host->Stop();
        host.reset();
    }
}

TEST_F(LiveLineTest, ListAndWindowComeBackWithTheLineBehindItsLink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Start(115200, (dir.path() + "/ttyPondixSim").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllNamed(); }, kWaitMs));

    const QString ready = QString::fromStdString(LoadString(kIdlePromptText));
    const QString gone = QString::fromStdString("The port " + host->DevicePath() +
                                                " is gone: waiting for it to come back");
    EXPECT_TRUE(StatusSays(ready));

    // The adapter is pulled out: the rows empty, the status bar says that the port is gone, and
    // nobody is asked anything.
    host->Vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllEmpty(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusSays(gone); }, kWaitMs));
    // Tries to open it again while it is missing change nothing.
    NextTryToReopen();
    NextTryToReopen();
    EXPECT_FALSE(frame->Comm().IsPortOpen());
    EXPECT_TRUE(StatusSays(gone));
    EXPECT_FALSE(StatusSays(ready));
    // Plugged in again, under a new device name behind the same link.
    std::string error;
    ASSERT_TRUE(host->Reappear(error)) << error;
    NextTryToReopen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllNamed(); }, kWaitMs));
    EXPECT_TRUE(frame->Comm().IsPortOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusSays(ready); }, kWaitMs));
    EXPECT_FALSE(StatusSays(gone));

    // The same with the ORV's window open over the list.
    bool seen = false;
    const QString lost = QString::fromStdString(LoadString(kCommunicationErrorText));
    OnNextModal<COrvInstrument>([&](COrvInstrument* window) {
        seen = true;
        auto* weight = FindControl<QLineEdit>(window, kOrvWeightField);
        auto* status = FindControl<QLineEdit>(window, kOrvStatusField);
        const auto weighing = [&] {
            bool number = false;
            weight->text().toDouble(&number);
            return number;
        };
        EXPECT_TRUE(QTest::qWaitFor(weighing, kWaitMs)) << weight->text().toStdString();
        host->Vanish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == lost; }, kWaitMs))
            << status->text().toStdString();
        NextTryToReopen();
        EXPECT_TRUE(status->text() == lost);
        EXPECT_TRUE(host->Reappear(error)) << error;
        NextTryToReopen();
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() != lost && weighing(); }, kWaitMs))
            << status->text().toStdString();
        QTest::mouseClick(FindControl<QPushButton>(window, 2), Qt::LeftButton);
    });
    const QPoint at = List().visualItemRect(List().topLevelItem(0)).center();
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllNamed(); }, kWaitMs));
    EXPECT_TRUE(prompter.Prompts().empty()) << "no message while the line was away";
}

} // namespace
} // namespace pondix::test
