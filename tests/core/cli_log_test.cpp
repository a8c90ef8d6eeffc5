// pondix-cli log on the simulated demonstration line: a header and one parseable CSV line per
// instrument and round, rounds an interval apart on the clock, an absent instrument logged without
// a value and then skipped, no requests beyond the list's own poll, and the arguments refused
// before the line opens.
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "log_file_support.h"
#include "sim_line_fixture.h"
#include "trend/live_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::CsvFields;

class CliLogTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        ports.SetPorts({{"/dev/ttySIM1", "simulated"}});
        settings.SetText(kCommSection, kComPortValue, "/dev/ttySIM1");
    }
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, services, out, err);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string text; std::getline(in, text);)
            lines.push_back(text);
        return lines;
    }

    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages{err};
    CliServices services{settings, ports, line, clock, messages};
};

TEST_F(CliLogTest, RoundsOfParseableLinesAnIntervalApart) {
    sim::AddDemoInstruments(bus);
    const std::int64_t start = clock.NowMicros();
    line.ClearExchanges();
    ASSERT_EQ(Run({"log", "1", "3", "99", "--interval", "200", "--count", "3"}), kCliOk)
        << err.str();
    const std::vector<std::string> lines = Lines();
    // The silent address is asked in the first round, then skipped as the list skips it, with a
    // line that says so.
    const char* const order[] = {"1", "3", "99", "1", "3", "99", "1", "3", "99"};
    ASSERT_EQ(lines.size(), 1U + std::size(order));
    EXPECT_EQ(lines[0], kLiveLogHeader);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = CsvFields(lines[i]);
        ASSERT_EQ(f.size(), 7U) << lines[i];
        EXPECT_EQ(f[0].size(), std::string("2026-12-14T01:50:00.123Z").size()) << lines[i];
        EXPECT_EQ(f[0].back(), 'Z');
        const std::string address = f[1];
        EXPECT_EQ(address, order[i - 1]);
        if (address == "1") {
            EXPECT_EQ(f[2], "ORV 3");
            EXPECT_FALSE(f[3].empty());
            EXPECT_NO_THROW((void)std::stod(f[3])) << f[3];
            EXPECT_EQ(f[6], "No errors");
        } else if (address == "3") {
            EXPECT_EQ(f[2], "MIV 3");
            EXPECT_FALSE(f[3].empty());
        } else {
            EXPECT_EQ(f[2], "") << "nobody at 99";
            EXPECT_EQ(f[3], "");
            EXPECT_EQ(f[6], i == 3 ? "COMMUNICATION ERROR"
                                   : "not asked in this round: silent, asked again every tenth "
                                     "round")
                << lines[i];
        }
    }
    // Three rounds 200 ms apart; every request is the list's read of the live block.
    EXPECT_GE(clock.NowMicros() - start, 400'000);
    for (const auto& exchange : line.Exchanges()) {
        ASSERT_GE(exchange.request.size(), 6U);
        EXPECT_EQ(exchange.request[1], 3) << "read holding registers only";
    }
}

// The simulated line, whose adapter is pulled out after so many requests.
class LineThatGoes : public SerialLine {
public:
    LineThatGoes(sim::BusLine& line, int requests) : line_(line), requests_(requests) {}
    OpenResult Open(const std::string& device) override { return line_.Open(device); }
    bool Configure(const LineSettings& settings, std::string& reason) override {
        return line_.Configure(settings, reason);
    }
    bool IsOpen() const override { return line_.IsOpen(); }
    void Close() override { line_.Close(); }
    void Purge() override { line_.Purge(); }
    std::size_t Write(const std::uint8_t* data, std::size_t count, int timeoutMs) override {
        if (requests_-- == 0)
            line_.SetPresent(false);
        return line_.Write(data, count, timeoutMs);
    }
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override {
        return line_.Read(buffer, count, interByteMs, totalTimeoutMs);
    }

private:
    sim::BusLine& line_;
    int requests_;
};

// The adapter is pulled out in the second round: the log says so and ends with status 1, after
// the lines it could write.
TEST_F(CliLogTest, LineThatIsLostEndsTheLogWithStatusOne) {
    sim::AddDemoInstruments(bus);
    LineThatGoes going(line, 3);
    CliServices goingServices{settings, ports, going, clock, messages};
    out.str("");
    err.str("");
    EXPECT_EQ(
        RunCli({"log", "1", "3", "--interval", "50", "--count", "5"}, goingServices, out, err),
        kCliFailed);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4U) << out.str() << "the header, round 1 and the first of round 2";
    EXPECT_EQ(CsvFields(lines[3])[1], "1");
    EXPECT_NE(err.str().find("COMMUNICATION ERROR"), std::string::npos) << err.str();
}

TEST_F(CliLogTest, ArgumentsAreRefusedBeforeTheLineOpens) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"log"}, "log"},
        {{"log", "0"}, "ADDR must be 1-247"},
        {{"log", "1", "--interval", "10"}, "--interval must be 50-3600000"},
        {{"log", "1", "--count", "0"}, "--count must be 1-"},
        {{"read", "1", "40001", "1", "--count", "2"}, "read takes no --interval or --count"},
    };
    for (const Case& c : cases) {
        line.ClearExchanges();
        EXPECT_EQ(Run(c.args), kCliUsage) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_TRUE(line.Exchanges().empty()) << c.says;
    }
}

} // namespace
} // namespace pondix
