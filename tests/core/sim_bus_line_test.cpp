// The in-process host: the simulated bus behind the serial line interface.
#include "scripted_line.h"
#include "sim/bus_line.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace pondix::sim {
namespace {

using test::Bytes;
using test::HexBytes;
using test::HexText;

class SimBusLine : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Add(1, wire::PlainInstrument());
        ASSERT_TRUE(line.Open("sim").Ok());
        std::string reason;
        ASSERT_TRUE(line.Configure({9600, 'E', 8, 2}, reason));
    }

    // What a read of count bytes with the total timeout returns.
    std::string Read(std::size_t count, int totalMs, bool* failed = nullptr) {
        Bytes buffer(count);
        const ReadResult result = line.Read(buffer.data(), count, 250, totalMs);
        if (failed != nullptr)
            *failed = result.failed;
        buffer.resize(result.count);
        return HexText(buffer);
    }

    void Send(const char* hex) {
        const Bytes request = HexBytes(hex, true);
        ASSERT_EQ(line.Write(request.data(), request.size(), 500), request.size());
    }

    Bus bus;
    BusLine line{bus};
};

TEST_F(SimBusLine, ReplyIsReadInPieces) {
    Send("01 03 00 00 00 01");
    const std::string reply = HexText(HexBytes("01 03 02 07 D1", true));
    EXPECT_EQ(Read(5, 400), reply.substr(0, 14));
    EXPECT_EQ(Read(2, 400), reply.substr(15));
    bool failed = true;
    EXPECT_EQ(Read(5, 400, &failed), "") << "nothing more on the line";
    EXPECT_FALSE(failed) << "a timeout is no read failure";
}

TEST_F(SimBusLine, ReplyLaterThanTheReadTimeoutDeliversNothingToThatRead) {
    bus.InjectFault(Fault::Delay(600));
    Send("01 03 00 00 00 01");
    EXPECT_EQ(Read(5, 400), "");
    ASSERT_EQ(line.Exchanges().size(), 1U);
    EXPECT_TRUE(line.Exchanges()[0].late);
    EXPECT_EQ(line.Exchanges()[0].delayMicros, 600'000);
    // Still on its way: a later read that waits long enough gets it, unless the line is purged.
    EXPECT_EQ(Read(5, 400), "01 03 02 07 D1");
    bus.InjectFault(Fault::Delay(600));
    Send("01 03 00 00 00 01");
    EXPECT_EQ(Read(5, 400), "");
    line.Purge();
    EXPECT_EQ(Read(5, 400), "");
}

TEST_F(SimBusLine, WireTimingDelaysRepliesByTheirLineTime) {
    line.SetWireTiming(true);
    Send("01 03 00 00 00 01");
    // 8 request and 7 reply bytes of 11 bits at 9600 baud.
    EXPECT_EQ(line.Exchanges().back().delayMicros, 15 * 11 * 1'000'000 / 9600);
    EXPECT_EQ(Read(5, 10), "");
    EXPECT_EQ(Read(5, 10), "01 03 02 07 D1");
    EXPECT_EQ(WireTimeMicros(1, 115200), 95);
}

TEST_F(SimBusLine, OpenFailuresAndAVanishingDevice) {
    line.Close();
    line.SetOpenFailure(OpenError::PermissionDenied, "Permission denied");
    const OpenResult refused = line.Open("sim");
    EXPECT_EQ(refused.error, OpenError::PermissionDenied);
    EXPECT_FALSE(line.IsOpen());
    line.SetOpenFailure(OpenError::None, "");
    ASSERT_TRUE(line.Open("sim").Ok());

    line.SetPresent(false);
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    EXPECT_EQ(line.Write(request.data(), request.size(), 500), 0U);
    EXPECT_FALSE(line.IsOpen()) << "the line has noticed";
    bool failed = false;
    EXPECT_EQ(Read(5, 400, &failed), "");
    EXPECT_TRUE(failed);
    line.Close();
    EXPECT_EQ(line.Open("sim").error, OpenError::NotFound);

    line.SetPresent(true);
    ASSERT_TRUE(line.Open("sim").Ok());
    Send("01 03 00 00 00 01");
    EXPECT_EQ(Read(7, 400), HexText(HexBytes("01 03 02 07 D1", true)));
    EXPECT_EQ(line.OpenCount(), 3);
}

// In real time (the demonstration's line) a reply is handed over when its bytes would have come.
// Only lower bounds of time are asserted: a sleep never ends early, however loaded the machine.
class SimBusLineInRealTime : public SimBusLine {
protected:
    void SetUp() override {
        SimBusLine::SetUp();
        line.SetWireTiming(true);
        line.SetRealTime(true);
        std::string reason;
        ASSERT_TRUE(line.Configure({1200, 'N', 8, 2}, reason));
    }

    static std::int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now() - start).count();
    }
};

TEST_F(SimBusLineInRealTime, AReplyComesAfterTheRequestAndItsOwnBytes) {
    const auto start = std::chrono::steady_clock::now();
    Send("01 03 00 00 00 01");
    EXPECT_EQ(Read(5, 2000), HexText(HexBytes("01 03 02 07 D1", true)).substr(0, 14));
    // 8 request and 7 reply bytes at 1200 baud.
    EXPECT_GE(MicrosSince(start), WireTimeMicros(15, 1200));
    // The rest of the same reply is there at once, and the read after it finds nothing.
    EXPECT_EQ(Read(2, 2000), HexText(HexBytes("01 03 02 07 D1", true)).substr(15));
    EXPECT_EQ(Read(5, 1), "");
}

TEST_F(SimBusLineInRealTime, AReadThatEndsFirstGetsNothingAndALaterReadTheReply) {
    // The reply is due after about 160 ms; a read of 20 ms gives up before it.
    Send("01 03 00 00 00 01");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(7, 20), "");
    EXPECT_GE(MicrosSince(start), 20'000) << "a read that gets nothing lasts its whole time";
    EXPECT_TRUE(line.Exchanges().back().late);
    EXPECT_EQ(Read(7, 2000), HexText(HexBytes("01 03 02 07 D1", true)));

    // After a purge nothing is on its way.
    Send("01 03 00 00 00 01");
    line.Purge();
    EXPECT_EQ(Read(7, 30), "");
}

TEST_F(SimBusLineInRealTime, AShortReplyEndsTheReadAfterTheGapBetweenBytes) {
    bus.InjectFault(Fault::Truncate(4));
    Send("01 03 00 00 00 01");
    const auto start = std::chrono::steady_clock::now();
    Bytes buffer(5);
    const ReadResult result = line.Read(buffer.data(), buffer.size(), 40, 5000);
    EXPECT_EQ(result.count, 4U);
    EXPECT_FALSE(result.failed);
    EXPECT_GE(MicrosSince(start), 40'000) << "the gap after the last byte is waited out";
}

TEST_F(SimBusLineInRealTime, ALineThatServesForHoursKeepsNoRecordAndVanishesFromAnyThread) {
    line.SetRecordExchanges(false);
    Send("01 03 00 00 00 01");
    EXPECT_EQ(Read(7, 2000), HexText(HexBytes("01 03 02 07 D1", true)));
    EXPECT_TRUE(line.Exchanges().empty());

    std::thread([&] { line.SetPresent(false); }).join();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    EXPECT_EQ(line.Write(request.data(), request.size(), 500), 0U);
    EXPECT_FALSE(line.IsOpen());
    std::thread([&] { line.SetPresent(true); }).join();
    ASSERT_TRUE(line.Open("sim").Ok());
}

} // namespace
} // namespace pondix::sim
