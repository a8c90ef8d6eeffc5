// Finding the line's settings on the in-process line: a line that answers at one baud rate and
// parity only, broken replies, a gateway's exceptions, and the line set back afterwards.
#include "comm/comm_setup.h"
#include "procedure/procedure.h"
#include "selection/line_finder.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix {
namespace {

// The in-process line to instruments set to 19200 baud and even parity: at any other setting
// they hear noise and stay silent. Every setting the master gives it is kept.
class OneSettingLine : public sim::BusLine {
public:
    using BusLine::BusLine;
    static constexpr LineSetting kSpoken{19200, 'E'};

    bool Configure(const LineSettings& settings, std::string& reason) override {
        tried.push_back({settings.baudRate, settings.parity});
        return BusLine::Configure(settings, reason);
    }
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override {
        if (LineSetting{Settings().baudRate, Settings().parity} != kSpoken)
            return count; // gone out as noise; nothing comes back
        return BusLine::Write(data, count, totalTimeoutMs);
    }

    std::vector<LineSetting> tried;
};

class LineFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Add(3, sim::MakeInstrument("orv3", 3));
        bus.Add(7, sim::MakeInstrument("zun3", 7));
        setup.SetPortName("sim");
        ASSERT_TRUE(comm.OpenPort());
        line.tried.clear();
    }
    // Runs the finder over the addresses to its end.
    std::vector<LineSettingResult> Find(int first, int last,
                                        std::vector<LineSetting> tried = FinderSettings()) {
        CLineFinder finder(comm, first, last, std::move(tried));
        EXPECT_EQ(RunProcedure(finder, clock), ProcedureEnd::Done);
        return finder.Results();
    }

    sim::Bus bus;
    OneSettingLine line{bus};
    test::VirtualClock clock;
    test::ScriptedPrompter prompter;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
};

TEST_F(LineFinderTest, FindsTheOneSettingTheInstrumentsSpeakAndSetsTheLineBack) {
    const std::vector<LineSettingResult> results = Find(1, 8);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].setting, OneSettingLine::kSpoken);
    // The simulator numbers its instruments 120-TTAA: type code, address.
    const std::vector<std::string> expected = {"Address 3: ORV 3, serial no. 120-0103",
                                               "Address 7: ZUN 3, serial no. 120-0407"};
    EXPECT_EQ(LineSettingResultLines(results[0]), expected);
    EXPECT_EQ(LineSettingText(results[0].setting), "19200 baud, parity even");
    EXPECT_EQ(LineSettingOptions(results[0].setting), "--baud 19200 --parity E");

    // Every setting once, the common ones first, then the line as it was (9600, none).
    std::vector<LineSetting> order;
    for (const int baud : {9600, 19200, 38400, 115200, 57600, 4800, 2400, 1200, 600, 300}) {
        for (const char parity : {'N', 'E', 'O'})
            order.push_back({baud, parity});
    }
    order.push_back({9600, 'N'});
    EXPECT_EQ(line.tried, order);
    EXPECT_EQ(setup.BaudRate(), 9600);
    EXPECT_EQ(setup.ParityLetter(), 'N');
    EXPECT_TRUE(prompter.Prompts().empty()) << "the finder shows no message";
}

TEST_F(LineFinderTest, FindsNothingAtSettingsTheInstrumentsDoNotSpeak) {
    EXPECT_TRUE(Find(1, 8, {{9600, 'E'}, {19200, 'N'}, {19200, 'O'}, {4800, 'E'}}).empty());
    EXPECT_EQ(line.tried.size(), 5U);
}

// Two instruments on one address garble their replies; a gateway answers every address with an
// exception; an exception at one address only is an instrument's refusal, said as such.
TEST_F(LineFinderTest, TellsBrokenRepliesAndAGatewayFromInstruments) {
    const std::vector<LineSetting> spoken = {OneSettingLine::kSpoken};
    bus.InjectFault(sim::Fault::CorruptCrc(), 1, 3);
    auto results = Find(1, 8, spoken);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].garbled, std::vector<int>{3});
    ASSERT_EQ(results[0].instruments.size(), 1U);
    EXPECT_EQ(results[0].instruments[0].address, 7);
    EXPECT_EQ(LineSettingResultLines(results[0]).back(),
              "Broken replies at addresses 3: two instruments on one address, or noise");

    bus.InjectFault(sim::Fault::Exception(2), 1, 7);
    results = Find(1, 8, spoken);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_FALSE(results[0].gateway);
    EXPECT_EQ(results[0].exceptions, std::vector<int>{7});
    EXPECT_EQ(LineSettingResultLines(results[0]).back(), "Exception replies at addresses 7");

    // The gateway: something at every address of 3-7, each answering exception 0B (gateway
    // target failed to respond).
    for (int address = 4; address <= 6; ++address)
        bus.Add(address, sim::MakeInstrument("orv3", address));
    bus.InjectFault(sim::Fault::Exception(0x0B), 5);
    results = Find(3, 7, spoken);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0].gateway);
    EXPECT_TRUE(results[0].instruments.empty());
    EXPECT_EQ(LineSettingResultLines(results[0]),
              std::vector<std::string>{"Every address answers with an exception: a gateway, no "
                                       "instrument behind it answered"});
}

TEST_F(LineFinderTest, StoppedRunKeepsWhatItFoundAndSetsTheLineBack) {
    CLineFinder finder(comm, 1, 8);
    // Through the first four settings (9600 N, E, O and 19200 N) and 19200 E up to address 7.
    for (int step = 0; step < 4 * 8 + 7; ++step)
        ASSERT_EQ(finder.Step().outcome, StepOutcome::Continue);
    EXPECT_TRUE(finder.Results().empty()) << "19200 E is not yet through";
    EXPECT_GE(finder.SecondsLeft(), 0);
    finder.OnStop();
    EXPECT_EQ(setup.BaudRate(), 9600);
    EXPECT_EQ(line.Settings().baudRate, 9600);
}

TEST(LineFinderTexts, TimeLeftIsSaidInItsLargestUnits) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } rows[] = {{0, "0 s"},           {59, "59 s"},
                {60, "1 min 00 s"},   {3599, "59 min 59 s"},
                {3600, "1 h 00 min"}, {7380, "2 h 03 min"}};
    for (const auto& row : rows)
        EXPECT_EQ(TimeLeftText(row.seconds), row.text) << row.seconds;
}

} // namespace
} // namespace pondix
