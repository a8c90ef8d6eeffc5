// pondix-cli check against a simulated scale whose load swings and settles: readings only once
// each load has settled, errors and verdicts in the CSV record, the time limit of a scale that
// never settles, and the arguments refused before the line opens.
#include "calibration/test_weight_check.h"
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "log_file_support.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::CsvFields;

// A terminal that puts the next load on the simulated scale whenever the command asks for an
// answer, and answers Yes.
class LoadingTerminal : public std::streambuf {
public:
    explicit LoadingTerminal(std::function<void()> putOn) : putOn_(std::move(putOn)) {}

protected:
    int_type underflow() override {
        putOn_();
        answer_ = "y\n";
        setg(answer_.data(), answer_.data(), answer_.data() + answer_.size());
        return traits_type::to_int_type(answer_[0]);
    }

private:
    std::function<void()> putOn_;
    std::string answer_;
};

class CheckCliTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        ports.SetPorts({{"/dev/ttySIM1", "simulated"}});
        settings.SetText(kCommSection, kComPortValue, "/dev/ttySIM1");
        bus.SetClock([this] { return clock.NowMicros() / 1000; });
        scale = bus.Add(1, sim::MakeWeighingInstrument("orv3", 1));
        scale->SetDecimals(1);
        scale->SetNoise(1);
        scale->SetWeight(0.0);
        services.terminal = &terminal;
    }
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, services, out, err);
    }

    std::shared_ptr<sim::WeighingInstrument> scale;
    // The masses the terminal puts on, step by step, and the times it did.
    std::vector<double> masses;
    std::vector<std::int64_t> putOnAt;
    static constexpr int kSettleMs = 3000;
    LoadingTerminal loader{[this] {
        const double mass = putOnAt.size() < masses.size() ? masses[putOnAt.size()] : 0.0;
        putOnAt.push_back(clock.NowMicros() / 1000);
        scale->PutLoad(mass, kSettleMs);
    }};
    std::istream terminal{&loader};
    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages{err};
    CliServices services{settings, ports, line, clock, messages};
};

// Two loads, the second 0.3 heavier than its nominal mass: each reading comes only after the load
// has settled (the time between one answer and the next is at least the settling time), errors
// and verdicts follow, and the CSV on standard output is the file's.
TEST_F(CheckCliTest, TwoLoadsAreReadAfterTheySettle) {
    masses = {0.0, 100.0, 200.3, 0.0};
    const auto csvPath = std::filesystem::temp_directory_path() / "pondix_check_cli.csv";
    std::filesystem::remove(csvPath);
    const int status = Run({"check", "1", "--load", "100", "--load", "200", "--tolerance", "2",
                            "--csv", csvPath.string()});
    EXPECT_EQ(status, kCliFailed) << "the second load is 3 divisions off\n" << err.str();
    ASSERT_EQ(putOnAt.size(), 4U) << err.str();
    // A step whose load changed took at least the settling time.
    for (std::size_t step = 0; step + 1 < putOnAt.size(); ++step) {
        const double before = step == 0 ? 0.0 : masses[step - 1];
        if (masses[step] != before) {
            EXPECT_GE(putOnAt[step + 1] - putOnAt[step], kSettleMs) << "step " << step;
        }
    }

    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.str());
    for (std::string text; std::getline(lines, text);)
        rows.push_back(CsvFields(text));
    ASSERT_EQ(rows.size(), 5U) << out.str();
    EXPECT_EQ(rows[0], CsvFields(kCheckCsvHeader));
    struct Expected {
        const char* nominal;
        double reading;
        double divisions;
        const char* verdict;
    };
    // Noise of one digit either way: a reading within 0.1 of the mass on the scale.
    const Expected expected[] = {{"0.0", 0.0, 0.0, "pass"},
                                 {"100.0", 100.0, 0.0, "pass"},
                                 {"200.0", 200.3, 3.0, "fail"},
                                 {"0.0", 0.0, 0.0, "pass"}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string>& f = rows[i + 1];
        ASSERT_EQ(f.size(), 10U);
        EXPECT_EQ(f[0], "as found");
        EXPECT_EQ(f[1], std::to_string(i + 1));
        EXPECT_EQ(f[2], expected[i].nominal);
        EXPECT_NEAR(std::stod(f[3]), expected[i].reading, 0.1 + 1e-9);
        EXPECT_NEAR(std::stod(f[5]), expected[i].divisions, 1.0 + 1e-9);
        EXPECT_NEAR(std::stod(f[4]), std::stod(f[3]) - std::stod(f[2]), 1e-9);
        EXPECT_EQ(f[6], std::abs(std::stod(f[5])) <= 2.0 ? "pass" : "fail");
        EXPECT_EQ(f[7], "") << "every reading stable";
        EXPECT_EQ(f[9], "2.000 d");
    }
    std::ifstream file(csvPath);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), out.str());
    std::filesystem::remove(csvPath);
}

// A scale that never settles ends the check at the time limit with no reading of the step, and
// nothing is taken without the user.
TEST_F(CheckCliTest, AScaleThatNeverSettlesGivesNoReading) {
    scale->SetMotion(true);
    const std::int64_t start = clock.NowMicros();
    EXPECT_EQ(Run({"check", "1", "--load", "5", "--tolerance", "1", "--wait", "4"}), kCliFailed);
    EXPECT_NE(err.str().find("did not become stable within 4 s: no reading of step 1"),
              std::string::npos)
        << err.str();
    EXPECT_GE(clock.NowMicros() - start, 4'000'000);
    const std::vector<std::string> row = CsvFields(out.str().substr(out.str().find('\n') + 1));
    ASSERT_GE(row.size(), 4U) << out.str();
    EXPECT_EQ(row[3], "") << "no reading of the first step";
}

TEST_F(CheckCliTest, MisuseIsRefusedBeforeTheLineOpens) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"check", "1", "--tolerance", "1"}, "check needs one to ten --load MASS"},
        {{"check", "1", "--load", "0", "--tolerance", "1"}, "--load must be a mass above 0"},
        {{"check", "1", "--load", "1,x", "--tolerance", "1"}, "not 'x'"},
        {{"check", "1", "--load", "1,2,3,4,5,6,7,8,9,10,11", "--tolerance", "1"}, "one to ten"},
        {{"check", "1", "--load", "5"}, "check needs --tolerance D"},
        {{"check", "1", "--load", "5", "--tolerance", "-1"}, "--tolerance must be a number"},
        {{"check", "0", "--load", "5", "--tolerance", "1"}, "ADDR must be 1-247"},
        {{"check", "1", "--load", "5", "--tolerance", "1", "--wait", "0"}, "--wait must be"},
        {{"scan", "--load", "5"}, "scan takes no --load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        line.ClearExchanges();
        EXPECT_EQ(Run(c.args), kCliUsage);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(line.Exchanges().empty());
    }
}

} // namespace
} // namespace pondix
