// The line's own thread: what the user starts goes in front of the background work and waits for
// it, a hold keeps the background off the line, and a requester that has dropped its requests
// receives nothing of them. A port whose open was begun there is opened once, with the same
// outcome as an open of its own.
#include "comm/line_queue.h"
#include "comm/line_requester.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pondix {
namespace {

using namespace std::chrono_literals;

// The test's thread stands for the user's: results handed to it wait in a list until it runs them.
class UserThread {
public:
    void Deliver(std::function<void()> done) {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(done));
    }
    // Runs what has been handed over, waiting until at least count have come.
    void RunDelivered(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        std::vector<std::function<void()>> taken;
        while (taken.size() < count && std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard lock(mutex_);
                for (auto& done : waiting_)
                    taken.push_back(std::move(done));
                waiting_.clear();
            }
            std::this_thread::sleep_for(1ms);
        }
        for (auto& done : taken)
            done();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> waiting_;
};

TEST(LineQueue, HandStartedWorkGoesFirstAndAHoldKeepsTheBackgroundWaiting) {
    UserThread user;
    LineThread line([&](std::function<void()> done) { user.Deliver(std::move(done)); });
    LineQueue& queue = line.Queue();
    std::mutex mutex;
    std::vector<std::string> order;
    const auto note = [&](const char* what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
    };

    // The line is busy with a first background piece while more wait behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    queue.Post([&, released] {
        started = true;
        released.wait();
        note("poll 1");
    });
    queue.Post([&] { note("poll 2"); });
    while (!started)
        std::this_thread::sleep_for(1ms);
    queue.Hold();
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        release.set_value();
    });
    bool ranOnLine = false;
    queue.Run([&] {
        ranOnLine = queue.OnLineThread();
        note("write");
    });
    releaser.join();
    EXPECT_TRUE(ranOnLine);
    std::this_thread::sleep_for(30ms); // held: poll 2 must not run
    EXPECT_EQ(queue.Waiting(), 1U);
    queue.Release();
    queue.Run([] {}); // behind nothing: returns once poll 2 has had its turn or is running
    while (queue.Waiting() > 0)
        std::this_thread::sleep_for(1ms);
    queue.Run([] {});
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"poll 1", "write", "poll 2"}));
}

class LineRequesterTest : public test::SimLineFixture {};

TEST_F(LineRequesterTest, DroppedRequestsDeliverNothingAndWaitingOnesAreNotSent) {
    ASSERT_TRUE(Place("orv3", 1));
    UserThread user;
    LineThread lineThread([&](std::function<void()> done) { user.Deliver(std::move(done)); });
    comm.SetLineExecutor(&lineThread.Queue());
    LineRequester requests(comm);
    std::vector<int> shown;
    std::atomic<int> read{0};
    const auto readType = [&](CSerialComm& on) {
        std::uint16_t type = 0;
        ++read;
        return on.ReadRegisters(1, 40001, 1, Exchange::Poll(), &type) == kModbusOk ? type : -1;
    };
    // The line is held, so both requests wait; the first is dropped before it could go out.
    lineThread.Queue().Hold();
    requests.Request<int>(readType, [&](int type) { shown.push_back(type); });
    requests.Drop();
    requests.Request<int>(readType, [&](int type) { shown.push_back(-2 * type); });
    EXPECT_EQ(requests.Pending(), 1);
    lineThread.Queue().Release();
    user.RunDelivered(1);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_LT(shown[0], 0) << "the dropped request was shown";
    EXPECT_EQ(read.load(), 1) << "the dropped request went on the line";
    EXPECT_EQ(requests.Pending(), 0);

    // Dropped while its read is on the line: nothing comes back.
    requests.Request<int>(readType, [&](int type) { shown.push_back(type); });
    while (read.load() < 2)
        std::this_thread::sleep_for(1ms);
    requests.Drop();
    lineThread.Queue().Run([] {});
    user.RunDelivered(1);
    EXPECT_EQ(shown.size(), 1U);
    comm.SetLineExecutor(nullptr);
}

class BegunOpenTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        // The fixture's own open is not wanted: each case opens as the program starts.
        setup.SetPortName("sim");
    }
};

TEST_F(BegunOpenTest, OpenPortTakesTheBegunOpenAndOpensOnlyOnce) {
    LineThread lineThread([](std::function<void()> done) { done(); });
    comm.SetLineExecutor(&lineThread.Queue());
    comm.BeginOpenPort();
    EXPECT_TRUE(comm.OpenPort());
    EXPECT_EQ(line.OpenCount(), 1);
    EXPECT_EQ(line.Device(), "sim");
    EXPECT_TRUE(comm.IsPortOpen());
    EXPECT_TRUE(prompter.Texts().empty());

    // Parameters changed after the begin: OpenPort opens again with the new ones.
    comm.BeginOpenPort();
    setup.SetPortName("sim2");
    EXPECT_TRUE(comm.OpenPort());
    EXPECT_EQ(line.OpenCount(), 3);
    EXPECT_EQ(line.Device(), "sim2");
    comm.SetLineExecutor(nullptr);
}

TEST_F(BegunOpenTest, ABegunOpenThatFailsShowsWhatAnOpenOfItsOwnShows) {
    line.SetOpenFailure(OpenError::PermissionDenied, "Permission denied");
    EXPECT_FALSE(comm.OpenPort());
    const std::vector<std::string> own = TakeTexts();
    ASSERT_EQ(own.size(), 1U);

    LineThread lineThread([](std::function<void()> done) { done(); });
    comm.SetLineExecutor(&lineThread.Queue());
    comm.BeginOpenPort();
    EXPECT_TRUE(prompter.Texts().empty()) << "nothing is shown before OpenPort";
    EXPECT_FALSE(comm.OpenPort());
    EXPECT_EQ(TakeTexts(), own);
    EXPECT_FALSE(comm.IsPortOpen());
    comm.SetLineExecutor(nullptr);
}

TEST(BegunOpen, AMasterThatGoesFirstWaitsForItsBegunOpen) {
    sim::Bus bus;
    sim::BusLine line{bus};
    test::VirtualClock clock;
    test::ScriptedPrompter prompter;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    CCommSetup setup{settings, ports};
    setup.SetPortName("sim");
    LineThread lineThread([](std::function<void()> done) { done(); });
    std::thread release;
    {
        CSerialComm comm{setup, line, clock, prompter};
        comm.SetLineExecutor(&lineThread.Queue());
        // The line is held, so the open waits in the queue while the master goes.
        lineThread.Queue().Hold();
        comm.BeginOpenPort();
        release = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            lineThread.Queue().Release();
        });
    }
    release.join();
    EXPECT_EQ(line.OpenCount(), 1) << "the begun open ran before the master went";
    EXPECT_FALSE(line.IsOpen()) << "and the master closed the port as it went";
}

} // namespace
} // namespace pondix
