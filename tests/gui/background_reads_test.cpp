// The set-up pages' timers and the instrument windows' slow reads with the line on its own thread:
// the real Qt serial layer over a pseudo-terminal against the simulator, the line thread and its
// queue as the program runs them. Every exchange the user-interface thread waits for goes through
// the line executor's Run; the fixture counts those calls, so a timer read that still waits on the
// user's thread shows up however quick the line is.
#include "comm/comm_setup.h"
#include "comm/line_queue.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "instrument/registers.h"
#include "memory_settings.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_line_thread.h"
#include "platform/qt_port_line.h"
#include "platform/steady_clock.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "setup/orv_setup_sheet.h"
#include "setup/setup_page.h"
#include "sim/bus.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "windows/miv_instrument_window.h"
#include "windows/orv_instrument_window.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace pondix {
namespace {

constexpr int kWaitMs = 5000;
constexpr int kOrvAddress = 1;
constexpr int kMivAddress = 3;
constexpr int kLevelTab = 0;
constexpr int kCalibrationTab = 4;
constexpr int kDiagnosticsTab = 5;
const QString kDashes = QStringLiteral("----------");

// The program's line queue, counting the exchanges that the user's thread waits for.
class CountingExecutor : public LineExecutor {
public:
    explicit CountingExecutor(LineExecutor& line) : line_(line) {}
    void Run(const std::function<void()>& work) override {
        if (!line_.OnLineThread())
            ++waited_;
        line_.Run(work);
    }
    void Post(std::function<void()> work) override { line_.Post(std::move(work)); }
    void Deliver(std::function<void()> done) override { line_.Deliver(std::move(done)); }
    void Hold() override { line_.Hold(); }
    void Release() override { line_.Release(); }
    bool OnLineThread() const override { return line_.OnLineThread(); }
    bool BackgroundMayGoOn() const override { return line_.BackgroundMayGoOn(); }
    int Waited() const { return waited_.load(); }

private:
    LineExecutor& line_;
    std::atomic<int> waited_{0};
};

class BackgroundReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        orv = bus.Add(kOrvAddress, sim::MakeWeighingInstrument("orv3", kOrvAddress));
        orv->SetNoise(0);
        orv->SetWeight(250.0);
        miv = bus.Add(kMivAddress, sim::MakeInstrument("miv3", kMivAddress));
        std::string error;
        ASSERT_TRUE(host.Start(error)) << error;
        setup.SetPortName(host.DevicePath());
        comm.SetLineExecutor(&counted);
        ASSERT_EQ(comm.OpenPort(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(host.OverlappingRequests(), 0U);
        comm.ClosePort();
        queue.Run([this] { line.Drop(); });
    }

    // The text of a line edit.
    static QString Text(QWidget* parent, int id) {
        const auto* edit = FindControl<QLineEdit>(parent, id);
        return edit != nullptr ? edit->text().trimmed() : QStringLiteral("(no control)");
    }
    // Reads of the instrument that start at reg, so far.
    static int ReadsAt(const sim::Instrument& instrument, int reg) {
        int count = 0;
        for (const auto& read : instrument.Reads())
            count += read.reg == reg ? 1 : 0;
        return count;
    }
    // Runs the ORV sheet with the page at tab shown; inside acts on the page (the sheet closes
    // afterwards with OK).
    void RunOrvSheet(bool edit, int tab, const std::function<void(CSetUpPropPage*)>& inside) {
        COrvSetUpPropSheet sheet(comm, 1, kOrvAddress, edit);
        test::OnNextModal<COrvSetUpPropSheet>([&](COrvSetUpPropSheet* shown) {
            shown->SetActivePage(tab);
            inside(static_cast<CSetUpPropPage*>(shown->ActivePage()));
            if (edit)
                prompter.ExpectQuestion(PromptAnswer::Yes); // save and exit
            shown->OkButton()->click();
        });
        sheet.DoModal();
    }

    sim::Bus bus;
    sim::PtyHost host{bus};
    std::shared_ptr<sim::WeighingInstrument> orv;
    std::shared_ptr<sim::StandardInstrument> miv;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    SteadyClock clock;
    QtPortLine line;
    LineQueue queue{&QtLineThread::DeliverToUserThread};
    QtLineThread thread{[this] { queue.Serve(); }, [this] { queue.Stop(); }};
    CountingExecutor counted{queue};
    CSerialComm comm{setup, line, clock, prompter};
};

// Each page timer that reads: the whole set-up in show mode, the calibration page's live values
// in edit mode, the Diagnostics page in show mode. The value comes from the simulator, and the
// user's thread never waits for any of those reads.
TEST_F(BackgroundReadsTest, PageTimersReadOnTheLineThreadAndShowWhatTheInstrumentHolds) {
    const struct {
        const char* page;
        bool edit;
        int tab;
        std::function<void()> change; // what the instrument changes meanwhile
        int control;
        QString shown; // as the simulator now answers
    } cases[] = {
        {"level, show", false, kLevelTab, [&] { orv->SetFloat(41000 + 2 * 1, 321.0F); }, 1008,
         QStringLiteral("321.0")},
        {"calibration live, edit", true, kCalibrationTab, [&] { orv->SetWeight(125.0); },
         ctl::kLiveGross, QStringLiteral("125.0")},
        {"diagnostics, show", false, kDiagnosticsTab, [&] { orv->SetDigitalInput(2, true); }, 1104,
         QString::fromStdString(LoadString(str::kOn))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        RunOrvSheet(c.edit, c.tab, [&](CSetUpPropPage* page) {
            ASSERT_TRUE(page->IsRefreshing());
            const int waitedBefore = counted.Waited();
            const std::uint64_t framesBefore = host.FramesReceived();
            c.change();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Text(page, c.control) == c.shown; }, kWaitMs))
                << Text(page, c.control).toStdString();
            EXPECT_GT(host.FramesReceived(), framesBefore);
            EXPECT_EQ(counted.Waited(), waitedBefore)
                << "the user's thread waited for a timer read";
        });
    }
    // Nothing but the question of leaving the edit.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(str::kSaveAndExitQuestion)});
    EXPECT_EQ(prompter.UnansweredQuestions(), 0);
}

// A late reply: while the page's read is on the line the event loop goes on; the sheet closed
// meanwhile never gets the read, and its values stay as they were.
TEST_F(BackgroundReadsTest, SheetClosedWhileItsReadIsOnTheLineReceivesNothing) {
    for (const bool closeWhileOnLine : {false, true}) {
        SCOPED_TRACE(closeWhileOnLine ? "closed" : "left open");
        orv->SetFloat(41000 + 2 * 1, 100.0F);
        COrvSetUpPropSheet sheet(comm, 1, kOrvAddress, false);
        CSetUpPropPage* level = nullptr;
        int eventLoopTicks = 0;
        test::OnNextModal<COrvSetUpPropSheet>([&](COrvSetUpPropSheet* shown) {
            level = static_cast<CSetUpPropPage*>(shown->ActivePage());
            ASSERT_EQ(Text(level, 1008), QStringLiteral("100.0"));
            // The next refresh finds a new value, 300 ms late. It is the timer's tick, made at
            // once rather than a second later.
            orv->SetFloat(41000 + 2 * 1, 200.0F);
            bus.InjectFault(sim::Fault::Delay(300), 1, kOrvAddress);
            level->OnTimer();
            ASSERT_TRUE(QTest::qWaitFor([&] { return bus.PendingFaults() == 0; }, kWaitMs));
            QTimer ticking;
            QObject::connect(&ticking, &QTimer::timeout, [&] { ++eventLoopTicks; });
            ticking.start(10);
            if (closeWhileOnLine) {
                shown->OkButton()->click();
                return;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return Text(level, 1008) == "200.0"; }, kWaitMs));
            EXPECT_GE(eventLoopTicks, 3) << "the event loop waited for the read";
            shown->OkButton()->click();
        });
        sheet.DoModal();
        ASSERT_NE(level, nullptr);
        // Once the line is done with the read, its result would be on its way to the page.
        queue.Run([] {});
        QCoreApplication::processEvents();
        EXPECT_EQ(Text(level, 1008), closeWhileOnLine ? QStringLiteral("100.0") : "200.0");
        EXPECT_FALSE(level->IsRefreshing());
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

// The windows' slow reads behind the block: the ORV's program text on its first operable tick,
// the MIV's name and options. Both are shown, and the user's thread waited for none of them.
TEST_F(BackgroundReadsTest, WindowsReadTheirSlowPartsOnTheLineThread) {
    COrvInstrument orvWindow(comm, nullptr);
    orvWindow.SetAddress(kOrvAddress);
    CMivInstrument mivWindow(comm, nullptr);
    mivWindow.SetAddress(kMivAddress);
    const struct {
        const char* window;
        CLiveInstrumentWindow& shown;
        const sim::Instrument& instrument;
        int slowRegister;
        int control;
    } cases[] = {
        {"ORV program text", orvWindow, *orv, reg::kProgramInfo, 1002},
        {"MIV name", mivWindow, *miv, reg::miv::kName, 1355},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const int waitedBefore = counted.Waited();
        c.shown.OnTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.shown.TickPending(); }, kWaitMs));
        EXPECT_EQ(ReadsAt(c.instrument, c.slowRegister), 1);
        EXPECT_NE(Text(&c.shown, c.control), QStringLiteral("------"));
        EXPECT_EQ(counted.Waited(), waitedBefore) << "the user's thread waited for the tick";
        c.shown.done(0);
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
