// The traffic capture beside the master: the lines a transaction leaves, the ring that keeps the
// most recent of them, and the master reading back an echoing adapter.
#include "comm/traffic_capture.h"
#include "comm_fixture.h"
#include "sim/families.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace pondix {
namespace {

using test::HexBytes;

std::string Hex(const test::Bytes& bytes) {
    return HexText(bytes.data(), bytes.size());
}

class TrafficCaptureTest : public test::CommFixture {
protected:
    void SetUp() override {
        Open();
        comm.SetTrafficListener(&capture);
    }
    void TearDown() override { comm.SetTrafficListener(nullptr); }
    TrafficCapture capture{clock};
};

// Every attempt waits the 5 ms silence of 9600 baud (the virtual clock adds 1 us to a busy wait),
// so the times below count 5.001 ms per attempt. Frame bytes and CRCs follow the Modbus RTU
// layouts; texts are the string table's.
TEST_F(TrafficCaptureTest, TransactionTableLeavesDecodedLines) {
    const auto readRequest = HexBytes("01 03 00 00 00 01 84 0A");
    const auto goodReply = HexBytes("01 03 02 12 34", true);
    const auto badCrcReply = HexBytes("01 03 02 12 34 00 00");
    const auto writeRequest = HexBytes("01 06 00 09 00 07", true);
    const auto exceptionReply = HexBytes("01 86 02", true);
    const auto coilRequest = HexBytes("02 05 00 63 FF 00", true);

    std::uint16_t value = 0;
    line.Expect(readRequest, goodReply);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(), &value), kModbusOk);
    line.Expect(readRequest, badCrcReply);
    line.Expect(readRequest, goodReply);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(1), &value), kModbusOk);
    line.Expect(writeRequest, exceptionReply);
    EXPECT_EQ(comm.WriteRegister(1, 40010, 7, Exchange::Silent(2)), kExceptionIllegalDataAddress);
    line.Expect(coilRequest, {});
    EXPECT_EQ(comm.WriteCoil(2, 100, true, Exchange::Silent()), kNoResponse);
    EXPECT_TRUE(line.ScriptDone());

    const std::vector<std::string> expected = {
        "       5.001 ms  >>  01 03 00 00 00 01 84 0A  slave 1, read registers 40001, count 1",
        "       5.001 ms  <<  " + Hex(goodReply) + "  slave 1, registers 40001, count 1 read",
        "       5.001 ms  --  result 0 OK, attempt 1",
        "      10.002 ms  >>  01 03 00 00 00 01 84 0A  slave 1, read registers 40001, count 1",
        "      10.002 ms  <<  01 03 02 12 34 00 00  slave 1, registers 40001, count 1 read; "
        "checksum wrong",
        "      15.003 ms  >>  01 03 00 00 00 01 84 0A  slave 1, read registers 40001, count 1",
        "      15.003 ms  <<  " + Hex(goodReply) + "  slave 1, registers 40001, count 1 read",
        "      15.003 ms  --  result 0 OK, attempt 2",
        "      20.004 ms  >>  " + Hex(writeRequest) +
            "  slave 1, write register 40010 = 7 (0x0007)",
        "      20.004 ms  <<  " + Hex(exceptionReply) +
            "  slave 1, exception to function 6, code 02: Illegal data address (exception "
            "responce 02)",
        "      20.004 ms  --  result 8 Illegal data address (exception responce 02), attempt 1",
        "      25.005 ms  >>  " + Hex(coilRequest) + "  slave 2, write coil 100 on",
        "      25.005 ms  --  result 4 No responce from slave, attempt 1",
    };
    const auto lines = capture.Ring().Lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST_F(TrafficCaptureTest, PausedOrDetachedCaptureRecordsNothing) {
    const auto request = HexBytes("01 03 00 00 00 01 84 0A");
    const auto reply = HexBytes("01 03 02 00 01", true);
    std::uint16_t value = 0;
    capture.SetPaused(true);
    line.Expect(request, reply);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(), &value), kModbusOk);
    EXPECT_EQ(capture.Ring().Size(), 0U);

    capture.SetPaused(false);
    comm.SetTrafficListener(nullptr);
    line.Expect(request, reply);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(), &value), kModbusOk);
    EXPECT_EQ(capture.Ring().Size(), 0U);
}

// Frames the transaction table does not reach: each row is a frame as it arrives and what the
// monitor makes of it.
TEST(TrafficDecoding, OddFramesAreNamedForWhatTheyAre) {
    const auto readRequest = HexBytes("01 03 00 00 00 02", true);
    const struct {
        const char* frame;
        bool crc;
        const char* meaning;
    } replies[] = {
        {"01 03 02", false, "slave 1, registers 40001, count 1 read; incomplete frame"},
        {"01 83 09", true,
         "slave 1, exception to function 3, code 09: Illegal exception responce code"},
        {"07 03 04 00 00 00 00", true, "slave 7, reply with function 3 to another request"},
        {"01", false, "incomplete frame"},
    };
    for (const auto& row : replies) {
        const auto bytes = HexBytes(row.frame, row.crc);
        EXPECT_EQ(DecodeReply(readRequest.data(), readRequest.size(), bytes.data(), bytes.size()),
                  row.meaning)
            << row.frame;
    }
    const struct {
        const char* frame;
        const char* meaning;
    } requests[] = {
        {"11 10 00 C7 00 02 04 3F 80 00 00", "slave 17, write registers 40200, count 2"},
        {"01 05 00 00 00 00", "slave 1, write coil 1 off"},
        {"01 17 00 00 00 01", "slave 1, function 23"},
    };
    for (const auto& row : requests) {
        const auto bytes = HexBytes(row.frame, true);
        EXPECT_EQ(DecodeRequest(bytes.data(), bytes.size()), row.meaning) << row.frame;
    }
    const auto damaged = HexBytes("01 05 00 00 00 00 12 34");
    EXPECT_EQ(DecodeRequest(damaged.data(), damaged.size()),
              "slave 1, write coil 1 off; checksum wrong");
}

TEST(TrafficRing, KeepsTheMostRecentLinesAndDropsTheOldest) {
    TrafficRing ring;
    ASSERT_EQ(ring.Capacity(), 10000U);
    for (int i = 0; i < 10005; ++i)
        ring.Push("line " + std::to_string(i));
    const auto lines = ring.Lines();
    ASSERT_EQ(lines.size(), 10000U);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), "line 10004");
    EXPECT_EQ(ring.NextSequence(), 10005U);
    EXPECT_EQ(ring.LinesFrom(10003), (std::vector<std::string>{"line 10003", "line 10004"}));
    EXPECT_EQ(ring.LinesFrom(0).front(), "line 5"); // dropped lines are gone
    EXPECT_TRUE(ring.LinesFrom(10005).empty());

    ring.Clear();
    EXPECT_TRUE(ring.Lines().empty());
    ring.Push("after");
    EXPECT_EQ(ring.Lines(), std::vector<std::string>{"after"});
    EXPECT_EQ(ring.LinesFrom(10005), std::vector<std::string>{"after"});
}

TEST(TrafficRing, SavedFileHoldsTheLines) {
    const auto path = std::filesystem::temp_directory_path() / "pondix_traffic_save_test.txt";
    const std::vector<std::string> lines = {"first", "second"};
    ASSERT_TRUE(SaveTrafficLines(path.string(), lines));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first\nsecond\n");
    std::filesystem::remove(path);
    EXPECT_FALSE(SaveTrafficLines((path / "no such dir" / "x.txt").string(), lines));
}

// The master on the simulated line, whose adapter hands every request back before the reply.
class EchoingLineTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        sim::AddDemoInstruments(bus, {.orvWaitsForStart = true});
        line.SetEcho(true);
        SimLineFixture::SetUp();
    }
};

TEST_F(EchoingLineTest, WithTheOptionReadsWritesAndExceptionsComeThrough) {
    // The identification registers, first from a plain line, then through the echo.
    line.SetEcho(false);
    std::uint16_t plain[2] = {};
    ASSERT_EQ(comm.ReadRegisters(1, 40200, 2, Exchange::Silent(), plain), kModbusOk);
    line.SetEcho(true);
    setup.SetAdapterEchoes(true);
    std::uint16_t echoed[2] = {};
    ASSERT_EQ(comm.ReadRegisters(1, 40200, 2, Exchange::Silent(), echoed), kModbusOk);
    EXPECT_EQ(echoed[0], plain[0]);
    EXPECT_EQ(echoed[1], plain[1]);

    EXPECT_EQ(comm.WriteCoil(1, sim::command::kStart, true, Exchange::Silent()), kModbusOk);
    bus.InjectFault(sim::Fault::Exception(3));
    EXPECT_EQ(comm.WriteRegister(1, 40010, 7, Exchange::Silent()), kExceptionIllegalDataValue);
    bus.InjectFault(sim::Fault::Exception(2));
    EXPECT_EQ(comm.WriteCoil(1, 100, true, Exchange::Silent()), kExceptionIllegalDataAddress);
}

TEST_F(EchoingLineTest, WithoutTheOptionTheEchoIsTakenForTheReply) {
    std::uint16_t values[2] = {};
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 2, Exchange::Silent(2), values), kChecksumError);
    // The echo of a single write looks like its reply: the exception goes unseen.
    bus.InjectFault(sim::Fault::Exception(3));
    EXPECT_EQ(comm.WriteRegister(1, 40010, 7, Exchange::Silent()), kModbusOk);
}

TEST_F(EchoingLineTest, RequestThatDoesNotComeBackAsSentIsATransmitError) {
    setup.SetAdapterEchoes(true);
    TrafficCapture capture(clock);
    comm.SetTrafficListener(&capture);
    line.SetEcho(false); // the reply arrives where the echo should be
    std::uint16_t values[2] = {};
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 2, Exchange::Silent(2), values), kTransmitError);
    comm.SetTrafficListener(nullptr);
    const auto lines = capture.Ring().Lines();
    ASSERT_EQ(lines.size(), 3U); // no retry after a transmit error
    EXPECT_NE(lines[1].find(" <>  01 03 04 "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("result 2 Transsmitt error, attempt 1"), std::string::npos) << lines[2];
}

} // namespace
} // namespace pondix

namespace pondix {
namespace {

// The in-process line whose replies take time on the virtual clock: a reply arrives after its
// planned delay, silence after the read's whole timeout.
class TimedBusLine : public sim::BusLine {
public:
    TimedBusLine(sim::Bus& bus, test::VirtualClock& clock) : BusLine(bus), clock_(clock) {}
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override {
        firstRead_ = true;
        return BusLine::Write(data, count, totalTimeoutMs);
    }
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override {
        const ReadResult result = BusLine::Read(buffer, count, interByteMs, totalTimeoutMs);
        if (result.count == 0)
            clock_.Advance(std::int64_t{totalTimeoutMs} * 1000);
        else if (firstRead_)
            clock_.Advance(Exchanges().back().delayMicros);
        firstRead_ = false;
        return result;
    }

private:
    test::VirtualClock& clock_;
    bool firstRead_ = false;
};

class AddressTrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Add(1, sim::MakeInstrument("orv3", 1));
        bus.Add(2, sim::MakeInstrument("orv3", 2));
        setup.SetPortName("sim");
        ASSERT_TRUE(comm.OpenPort());
        comm.SetTrafficListener(&capture);
    }
    void TearDown() override { comm.SetTrafficListener(nullptr); }

    sim::Bus bus;
    test::VirtualClock clock;
    TimedBusLine line{bus, clock};
    test::ScriptedPrompter prompter;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
    TrafficCapture capture{clock};
};

// A fault plan at 9600 baud whose every reply and silence is counted by hand: each transaction
// reads one register with the standard timeout, whose limit over the 7-byte reply is 421 ms
// (2 ms a byte, 7 ms allowance, 400 ms base).
TEST_F(AddressTrafficTest, FaultPlanIsCountedPerAddressExactly) {
    struct Step {
        std::optional<sim::Fault> fault;
        ModbusResult result;
    };
    const Step plan[] = {
        {sim::Fault::Delay(20), kModbusOk},
        {sim::Fault::Delay(10), kModbusOk},
        {sim::Fault::Silence(), kNoResponse},
        {sim::Fault::CorruptCrc(), kChecksumError},
        {sim::Fault::Exception(2), kExceptionIllegalDataAddress}, // a reply after 0 ms
        {sim::Fault::Delay(30), kModbusOk},
        {sim::Fault::Truncate(3), kReceiveError},
        {sim::Fault::Delay(350), kModbusOk}, // beyond 3/4 of 421 ms
        {sim::Fault::Silence(), kNoResponse},
        {sim::Fault::Delay(40), kModbusOk},
    };
    std::uint16_t value = 0;
    for (const Step& step : plan) {
        bus.InjectFault(*step.fault, 1, 1);
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(), &value), step.result);
    }
    // Address 2: one transaction of three attempts, the last answered after 5 ms.
    bus.InjectFault(sim::Fault::Silence(), 1, 2);
    bus.InjectFault(sim::Fault::CorruptCrc(), 1, 2);
    bus.InjectFault(sim::Fault::Delay(5), 1, 2);
    EXPECT_EQ(comm.ReadRegisters(2, 40001, 1, Exchange::Silent(2), &value), kModbusOk);
    EXPECT_EQ(bus.PendingFaults(), 0);

    const std::vector<AddressTraffic> rows = capture.Addresses();
    ASSERT_EQ(rows.size(), 2U);
    const AddressTraffic& one = rows[0];
    EXPECT_EQ(one.address, 1);
    EXPECT_EQ(one.transactions, 10U);
    EXPECT_EQ(one.answers, 5U);
    EXPECT_EQ(one.timeouts, 2U);
    EXPECT_EQ(one.checksumErrors, 1U);
    EXPECT_EQ(one.exceptionReplies, 1U);
    EXPECT_EQ(one.otherErrors, 1U);
    // Whole replies after 20, 10, 0, 30, 350 and 40 ms: sorted 0 10 20 30 40 350; the median is
    // the 3rd (nearest rank of 6 x 0.5), the 95th percentile the 6th.
    EXPECT_EQ(one.minMicros, 0);
    EXPECT_EQ(one.medianMicros, 20'000);
    EXPECT_EQ(one.p95Micros, 350'000);
    EXPECT_EQ(one.maxMicros, 350'000);
    // 350 ms took 83 % of 421 ms: 1.5 x 350 - 421 = 104 ms more, rounded up to 110.
    EXPECT_EQ(one.suggestedAdditionalMs, 110);

    const AddressTraffic& two = rows[1];
    EXPECT_EQ(two.address, 2);
    EXPECT_EQ(two.transactions, 1U);
    EXPECT_EQ(two.answers, 1U);
    EXPECT_EQ(two.timeouts, 1U);
    EXPECT_EQ(two.checksumErrors, 1U);
    EXPECT_EQ(two.exceptionReplies + two.otherErrors, 0U);
    EXPECT_EQ(two.minMicros, 5'000);
    EXPECT_EQ(two.medianMicros, 5'000);
    EXPECT_EQ(two.maxMicros, 5'000);
    EXPECT_EQ(two.suggestedAdditionalMs, 0);

    const std::vector<std::string> table = AddressTrafficTable(rows);
    ASSERT_EQ(table.size(), 3U);
    EXPECT_NE(table[1].find("   0.0       20.0   350.0   350.0                        110"),
              std::string::npos)
        << table[1];

    capture.Clear();
    EXPECT_TRUE(capture.Addresses().empty());
}

// The suggestion: where a reply took at least 3/4 of its limit, the additional timeout that
// gives it half as much time again, on top of the one set, in steps of 10 ms, at most 1000 ms.
TEST(AddressTrafficSuggestion, RaisesTheTimeoutOnlyForRepliesCloseToIt) {
    const struct {
        double responseMs;
        int limitMs;
        unsigned additionalMs;
        int suggested;
    } rows[] = {
        {30.0, 54, 0, 0},       // 56 % of the limit
        {40.5, 54, 0, 10},      // exactly 3/4: 60.75 - 54 = 6.75 -> 10
        {41.0, 54, 0, 10},      // 61.5 - 54 = 7.5 -> 10
        {54.0, 54, 20, 50},     // 81 - 54 = 27 -> 30, on top of 20
        {900.0, 950, 700, 1000} // 700 + 400, capped
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SuggestedAdditionalTimeoutMs(row.responseMs, row.limitMs, row.additionalMs),
                  row.suggested)
            << row.responseMs << " ms of " << row.limitMs;
    }
}

} // namespace
} // namespace pondix
