// The line on its own thread, in the program as it starts: the real Qt serial layer over a
// pseudo-terminal against the simulator, the list polling in the background while the test works
// the user-interface thread.
#include "app/application_window.h"
#include "app/main_frame_window.h"
#include "app/pondix_view.h"
#include "comm/comm_setup.h"
#include "comm/line_queue.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "instrument/registers.h"
#include "memory_settings.h"
#include "platform/qt_owner.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "windows/orv_instrument_window.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pondix {
namespace {

constexpr int kWaitMs = 5000;
constexpr int kOrvAddress = 1;
// The ORV 5P, which the list does not watch, so that its slow replies are the window's.
constexpr int kWindowAddress = 2;
constexpr int kAbsentAddress = 7;
constexpr int kShortTimeoutMs = 30;

bool OnUserThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Answers from the script, and notes where and when each question was asked: the thread, and
// how many requests the line had seen when the question opened and when it was answered, after
// the event loop has run for a while (the list's timer comes due many times meanwhile).
class WatchingPrompter : public test::ScriptedPrompter {
public:
    explicit WatchingPrompter(const sim::PtyHost*& host) : host_(host) {}
    PromptAnswer Ask(const Prompt& prompt) override {
        if (prompt.buttons == PromptButtons::RetryCancel) {
            Question question;
            question.onUserThread = OnUserThread();
            question.framesAtOpen = host_->FramesReceived();
            QTest::qWait(300);
            question.framesAtAnswer = host_->FramesReceived();
            questions.push_back(question);
        }
        return test::ScriptedPrompter::Ask(prompt);
    }
    struct Question {
        bool onUserThread = false;
        std::uint64_t framesAtOpen = 0;
        std::uint64_t framesAtAnswer = 0;
    };
    std::vector<Question> questions;

private:
    const sim::PtyHost*& host_;
};

class LineThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::AddDemoInstruments(bus);
        std::string error;
        ASSERT_TRUE(host.Start(error)) << error;
        hostSeen = &host;
        settings.SetText(kCommSection, kComPortValue, host.DevicePath());
        settings.SetInt(kCommSection, kBaudValue, 115200);
        for (int address = 1; address <= 247; ++address)
            settings.SetInt("Instr to view", std::to_string(address),
                            address <= 5 && address != kWindowAddress ? 1 : 0);
        ports.RefuseWalks(); // the stored port is a device path
        app = std::make_unique<CPondixApp>(
            AppOverrides{&settings, &ports, nullptr, nullptr, &prompter});
        ASSERT_TRUE(app->InitInstance({"pondix", "--nosplash"}));
        ASSERT_NE(Comm().GetLineExecutor(), nullptr);
        // The list shows the ORV's weight once its first polls have come back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ListValue(0).isEmpty(); }, kWaitMs));
    }
    void TearDown() override { app.reset(); }

    CSerialComm& Comm() { return app->MainFrame()->Comm(); }
    QString ListValue(int row) {
        const QTreeWidget* list = app->MainFrame()->View()->List();
        return row < list->topLevelItemCount() ? list->topLevelItem(row)->text(2).trimmed()
                                               : QString();
    }

    sim::Bus bus;
    sim::PtyHost host{bus};
    const sim::PtyHost* hostSeen = nullptr;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    WatchingPrompter prompter{hostSeen};
    std::unique_ptr<CPondixApp> app;
};

TEST_F(LineThreadTest, PollsAndHandStartedWritesNeverShareTheLine) {
    const std::uint64_t before = host.FramesReceived();
    for (int i = 0; i < 30; ++i) {
        const float level = 10.0F + static_cast<float>(i);
        ASSERT_EQ(Comm().WriteFloats(kOrvAddress, reg::kLevel1Entry, 1,
                                     Exchange::Interactive(kNoOwner), &level),
                  kModbusOk);
        QTest::qWait(7); // the list's polls go on between the writes
    }
    // More requests than writes: the list's polls went out in between.
    EXPECT_GT(host.FramesReceived() - before, 30U) << "the list did not poll between the writes";
    EXPECT_EQ(host.OverlappingRequests(), 0U);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(LineThreadTest, HandStartedWriteWaitsForThePollOnTheLineOnlyNotForTheRestOfTheTick) {
    // The list's rows are 1, 3, 4 and 5, polled in that order in one tick. Polls of 3, 4 and 5
    // come 30 ms late (within the poll's timeout), so a tick is on the line for a while; the
    // write is started while the poll of 3 is there.
    for (const int address : {3, 4, 5})
        bus.InjectFault(sim::Fault::Delay(30), 1, address);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.PendingFaults() < 3; }, kWaitMs));
    const std::uint64_t before = host.FramesReceived();
    const float level = 42.0F;
    ASSERT_EQ(Comm().WriteFloats(kOrvAddress, reg::kLevel1Entry, 1, Exchange::Interactive(kNoOwner),
                                 &level),
              kModbusOk);
    // The write, and at most a poll that went out as it was being started; the polls of 4 and 5
    // (still to come in the tick) wait for it.
    EXPECT_LE(host.FramesReceived() - before, 2U);
    // The tick goes on after the write and the list keeps polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.PendingFaults() == 0; }, kWaitMs));
    const std::uint64_t after = host.FramesReceived();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.FramesReceived() > after + 4; }, kWaitMs));
    EXPECT_EQ(host.OverlappingRequests(), 0U);
}

// A window whose read is on the line when it closes; the reply comes late.
class CountingOrvWindow : public COrvInstrument {
public:
    using COrvInstrument::COrvInstrument;
    int shown = 0;

protected:
    int ShowBlock(const LiveBlock& block) override {
        ++shown;
        return COrvInstrument::ShowBlock(block);
    }
};

TEST_F(LineThreadTest, WindowClosedWhileItsPollIsOnTheLineReceivesNothing) {
    for (const bool closeWhileOnLine : {false, true}) {
        SCOPED_TRACE(closeWhileOnLine ? "closed" : "left open");
        CountingOrvWindow window(Comm(), nullptr);
        window.SetAddress(kWindowAddress);
        bus.InjectFault(sim::Fault::Delay(150), 1, kWindowAddress);
        window.OnTimer();
        ASSERT_TRUE(window.TickPending());
        // The simulator has taken the window's request (its fault is used up): the read is on
        // the line, its reply 150 ms away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.PendingFaults() == 0; }, kWaitMs));
        if (closeWhileOnLine)
            window.done(0);
        // Once the line has finished with the read, its result is on its way to the window.
        Comm().GetLineExecutor()->Run([] {});
        QCoreApplication::processEvents();
        EXPECT_EQ(window.shown, closeWhileOnLine ? 0 : 1);
    }
}

TEST_F(LineThreadTest, RetryCancelIsAskedOnTheUserThreadWhileBackgroundPollsWait) {
    // rounds: Retry starts a full round of attempts again; the last answer ends the exchange.
    const struct {
        std::vector<PromptAnswer> answers;
        int questions;
    } cases[] = {
        {{PromptAnswer::Cancel}, 1},
        {{PromptAnswer::Retry, PromptAnswer::Cancel}, 2},
    };
    for (const auto& c : cases) {
        prompter.questions.clear();
        for (const PromptAnswer answer : c.answers)
            prompter.ExpectQuestion(answer);
        std::uint16_t value = 0;
        // A short receive timeout of the caller's: the absent address is not waited for long.
        Exchange how = Exchange::Interactive(ToOwnerHandle(app->MainFrame()), 0);
        how.timeoutMs = kShortTimeoutMs;
        const ModbusResult result =
            Comm().ReadRegisters(kAbsentAddress, reg::kLiveBlock, 1, how, &value);
        EXPECT_EQ(result, kNoResponse);
        ASSERT_EQ(static_cast<int>(prompter.questions.size()), c.questions);
        for (const auto& question : prompter.questions) {
            EXPECT_TRUE(question.onUserThread);
            EXPECT_EQ(question.framesAtAnswer, question.framesAtOpen)
                << "a background poll went on the line while the question was open";
        }
        EXPECT_EQ(prompter.UnansweredQuestions(), 0);
        // The polls come back once the exchange is over.
        const std::uint64_t after = host.FramesReceived();
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.FramesReceived() > after + 5; }, kWaitMs));
    }
    EXPECT_EQ(host.OverlappingRequests(), 0U);
}

} // namespace
} // namespace pondix
