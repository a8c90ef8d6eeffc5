// The live log to CSV: the main list's log from the View menu on the real serial layer against the
// demonstration's instruments on a pseudo-terminal (a line per poll, what the list shows, and not
// one request more), its failures told and ending the log, and an instrument window's log with a
// line per series and tick that says what the window shows.
#include "app/main_frame_window.h"
#include "app/pondix_view.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "demo_line_frame_fixture.h"
#include "fixed_port_lister.h"
#include "frame_fixture.h"
#include "instrument/registers.h"
#include "log_file_support.h"
#include "memory_settings.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "resources/control_ids.h"
#include "scripted_prompter.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "sim_line_fixture.h"
#include "trend/live_log.h"
#include "windows/miv_instrument_window.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pondix::test {
namespace {

constexpr int kWaitMs = 10000;

// The lines of the file after its header, each split into its seven fields.
std::vector<std::vector<std::string>> LogLines(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    EXPECT_TRUE(std::getline(in, line)) << path;
    EXPECT_EQ(line, kLiveLogHeader);
    std::vector<std::vector<std::string>> lines;
    while (std::getline(in, line)) {
        lines.push_back(CsvFields(line));
        EXPECT_EQ(lines.back().size(), 7U) << line;
        lines.back().resize(7);
    }
    return lines;
}

std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

// ---- The list's log on the demonstration line over a pseudo-terminal

class ListLogTest : public DemoLineFrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        OpenOnDemoLine(115200, {});
        if (HasFatalFailure())
            return;
        QTreeWidget& list = List();
        ASSERT_EQ(list.topLevelItemCount(), static_cast<int>(std::size(kAddresses)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int row = 0; row < list.topLevelItemCount(); ++row)
                    if (list.topLevelItem(row)->text(0).isEmpty())
                        return false;
                return true;
            },
            kWaitMs));
    }

    // Requests on the line over ticks run one after the other, with no event in between.
    std::uint64_t FramesOverTicks(int ticks) {
        const std::uint64_t before = host->FramesReceived();
        for (int tick = 0; tick < ticks; ++tick)
            frame->View()->OnPollTimer();
        return host->FramesReceived() - before;
    }
    QAction* Start() { return frame->Command(ctl::kStartListLog); }
    QAction* Stop() { return frame->Command(ctl::kStopListLog); }

    QTemporaryDir dir;
};

TEST_F(ListLogTest, EveryPollIsALineOfWhatTheListShowsAndNoRequestMore) {
    constexpr int kTicks = 5;
    const std::uint64_t withoutLog = FramesOverTicks(kTicks);
    ASSERT_GT(withoutLog, 0U);

    EXPECT_TRUE(Start()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    const std::string path = (dir.path() + "/list.csv").toStdString();
    prompter.ExpectFileChoice(path);
    Start()->trigger();
    ASSERT_TRUE(frame->View()->ListLogRunning());
    ASSERT_EQ(prompter.FileChoices().size(), 1U);
    EXPECT_EQ(prompter.FileChoices()[0].initialPath.rfind("pondix-log-", 0), 0U);
    EXPECT_TRUE(Start()->isChecked());
    EXPECT_FALSE(Start()->isEnabled());
    EXPECT_TRUE(Stop()->isEnabled());
    const QList<QLabel*> labels = frame->statusBar()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
        return label->isVisible() && label->text().contains(QString::fromStdString(path));
    })) << "the status bar says where the log goes";

    const std::uint64_t withLog = FramesOverTicks(kTicks);
    EXPECT_EQ(withLog, withoutLog) << "the log adds no request";
    // What the list shows now is what its last polls read.
    QTreeWidget& list = *frame->View()->List();
    std::vector<std::string> shownTypes;
    std::vector<std::string> shownValues;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        shownTypes.push_back(Trimmed(list.topLevelItem(row)->text(0)));
        const std::string value = Trimmed(list.topLevelItem(row)->text(2));
        shownValues.push_back(value == "---------" ? "" : value);
    }
    Stop()->trigger();
    EXPECT_FALSE(frame->View()->ListLogRunning());
    EXPECT_FALSE(Start()->isChecked());
    EXPECT_TRUE(Start()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    FramesOverTicks(1);

    const auto lines = LogLines(path);
    ASSERT_EQ(lines.size(), withLog) << "one line per poll, none after the stop";
    const std::size_t rows = std::size(kAddresses);
    ASSERT_EQ(lines.size() % rows, 0U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& f = lines[i];
        EXPECT_EQ(f[0].size(), std::string("2026-12-14T01:50:00.123Z").size()) << f[0];
        EXPECT_EQ(f[1], std::to_string(kAddresses[i % rows]));
        EXPECT_EQ(f[2], shownTypes[i % rows]) << "line " << i;
        EXPECT_EQ(f[4], "") << "the live registers carry no unit";
        EXPECT_FALSE(f[5].empty()) << "state, line " << i;
        EXPECT_FALSE(f[6].empty()) << "status, line " << i;
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const auto& f = lines[lines.size() - rows + row];
        EXPECT_EQ(f[3], shownValues[row]) << "address " << f[1];
    }
    EXPECT_FALSE(shownValues[0].empty()) << "the ORV 3 weighs";
    EXPECT_TRUE(prompter.Prompts().empty());
}

// ---- Failures of the list's log, on the in-process line

using ListLogFailureTest = FrameTest;

TEST_F(ListLogFailureTest, FileThatCannotBeWrittenIsToldAndEndsTheLog) {
    bus.Add(1, sim::MakeInstrument("orv3", 1));
    Watch({1});
    Open();
    QAction* start = frame->Command(ctl::kStartListLog);
    QAction* stop = frame->Command(ctl::kStopListLog);
    // No log runs, and the menu says so.
    const auto expectNoLog = [&] {
        EXPECT_FALSE(View().ListLogRunning());
        EXPECT_FALSE(start->isChecked());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
    };

    // A folder that does not exist: the system's reason, and no log.
    prompter.ExpectFileChoice("/nonexistent-pondix-dir/list.csv");
    start->trigger();
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_NE(prompter.Prompts()[0].text.find(std::strerror(ENOENT)), std::string::npos)
        << prompter.Prompts()[0].text;
    expectNoLog();
    View().OnPollTimer();
    prompter.Clear();

    // The file may grow no further (as on a full disk) after two polls.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/list.csv").toStdString();
    prompter.ExpectFileChoice(path);
    start->trigger();
    ASSERT_TRUE(View().ListLogRunning());
    View().OnPollTimer();
    View().OnPollTimer();
    ASSERT_EQ(LogLines(path).size(), 2U);
    {
        const FileSizeCap full(
            static_cast<std::uintmax_t>(QFileInfo(QString::fromStdString(path)).size()));
        ASSERT_TRUE(full.Capped());
        View().OnPollTimer();
    }

    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_NE(prompter.Prompts()[0].text.find(std::strerror(EFBIG)), std::string::npos)
        << prompter.Prompts()[0].text;
    expectNoLog();
    View().OnPollTimer();
    EXPECT_EQ(prompter.Prompts().size(), 1U) << "one message";
    EXPECT_EQ(LogLines(path).size(), 2U) << "the lines before the failure are kept";
    EXPECT_EQ(Trimmed(Cell(0, 0)), "ORV 3") << "the list goes on";
}

// ---- An instrument window's log, on the in-process line

class WindowLogTest : public SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

struct WindowRow {
    const char* key;
    std::function<std::unique_ptr<CLiveInstrumentWindow>(CSerialComm&)> make;
    const char* type;
    std::vector<std::string> series;
    std::vector<int> fields; // the fields the series show, in order
    std::vector<std::string> units;
    int stateField;
};

// Each family's window: its series, the fields showing them, their units (the weights' is the
// simulated set-up's measurement unit, delivered as 2, "kg") and its state field (ids of the
// family's dialog; the status is 1017 in all three).
TEST_F(WindowLogTest, EachTickWritesALinePerSeriesAsTheWindowShowsIt) {
    const WindowRow rows[] = {
        {"orv3",
         [](CSerialComm& c) {
             auto window = std::make_unique<COrvInstrument>(c);
             window->SetTypeIndex(1);
             return window;
         },
         "ORV 3",
         {"Weight", "Input signal"},
         {1010, 1004},
         {"kg", "mV/V"},
         1016},
        {"zun3",
         [](CSerialComm& c) { return std::make_unique<CZunInstrument>(c); },
         "ZUN 3",
         {"Gross weight", "Net weight", "Input signal"},
         {1381, 1385, 1004},
         {"kg", "kg", "mV/V"},
         1382},
        {"miv3",
         [](CSerialComm& c) { return std::make_unique<CMivInstrument>(c); },
         "MIV 3",
         {"Gross weight", "Net weight"},
         {1182, 1181},
         {"kg", "kg"},
         1172},
    };
    int address = 3;
    for (const WindowRow& row : rows) {
        SCOPED_TRACE(row.key);
        const int kAddress = ++address;
        Place(row.key, kAddress);
        auto window = row.make(comm);
        window->SetAddress(kAddress);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsPolling(); }, kWaitMs));
        const std::string path = (dir.path() + "/" + row.key + ".csv").toStdString();
        prompter.ExpectFileChoice(path);
        auto* button = FindControl<QPushButton>(window.get(), ctl::kLogButton);
        ASSERT_NE(button, nullptr);
        line.ClearExchanges();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(window->LogRunning());
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(prompter.FileChoices().back().initialPath.rfind(
                      "pondix-log-addr" + std::to_string(kAddress) + "-", 0),
                  0U);
        const std::size_t perTick = row.series.size();
        // Three ticks of the window's poll, made at once by hand.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (LogLines(path).size() >= 3 * perTick)
                    return true;
                window->OnTimer();
                return false;
            },
            kWaitMs));
        // Closing ends the log; the fields keep what the last tick showed.
        QTest::mouseClick(FindControl<QPushButton>(window.get(), ctl::kClose), Qt::LeftButton);
        EXPECT_FALSE(window->LogRunning());
        EXPECT_FALSE(button->isChecked());

        // The window's own reads: its live block each tick, and the texts it refreshes now and
        // then.
        int liveReads = 0;
        for (const auto& exchange : line.Exchanges()) {
            ASSERT_GE(exchange.request.size(), 4U);
            EXPECT_EQ(exchange.request[1], 3) << "reads only";
            if (40001 + (exchange.request[2] << 8 | exchange.request[3]) == reg::kLiveBlock)
                ++liveReads;
        }
        const auto lines = LogLines(path);
        ASSERT_EQ(lines.size(), perTick * static_cast<std::size_t>(liveReads))
            << "a line per series for each of the window's own reads";
        const auto text = [&](int id) { return FindControl<QLineEdit>(window.get(), id)->text(); };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t s = i % perTick;
            EXPECT_EQ(lines[i][0], lines[i - s][0]) << "one time for the tick";
            EXPECT_EQ(lines[i][1], std::to_string(kAddress));
            EXPECT_EQ(lines[i][2], std::string(row.type) + ": " + row.series[s]);
            EXPECT_EQ(lines[i][4], row.units[s]);
        }
        for (std::size_t s = 0; s < perTick; ++s) {
            const auto& f = lines[lines.size() - perTick + s];
            EXPECT_EQ(f[3], LoggedValue(text(row.fields[s]).toStdString())) << row.series[s];
            EXPECT_FALSE(f[3].empty()) << row.series[s] << " weighs";
            EXPECT_EQ(f[5], text(row.stateField).toStdString());
            EXPECT_EQ(f[6], text(1017).toStdString());
        }
        EXPECT_TRUE(prompter.Prompts().empty());
    }
}

} // namespace
} // namespace pondix::test
