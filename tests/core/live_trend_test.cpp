// The numbers behind the trend and the live log: statistics against hand-computed values and a
// million samples of a large mean with small noise, the shown texts a series takes, and the CSV
// lines with the fields that need quoting; a log the user starts, with the messages of a file that
// cannot be created and of a write that fails.
#include "log_file_support.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "trend/live_log.h"
#include "trend/live_statistics.h"
#include "trend/live_trend.h"
#include "trend/trend_axes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

// The trend's scales: time ticks at round seconds or minutes back from the newest point; value
// ticks at 1, 2 or 5 times a power of ten, widened to cover the values with whole steps.
TEST(TrendAxes, TicksFallOnRoundValues) {
    struct TimeCase {
        double span;
        int maxTicks;
        double step;
        const char* oldest; // the text of the span's first tick
    };
    // The spans the dialog offers, with six intervals at most; and a narrow plot.
    const TimeCase times[] = {{60, 6, 10, "-60 s"},      {120, 6, 20, "-120 s"},
                              {300, 6, 60, "-5 min"},    {600, 6, 120, "-10 min"},
                              {1800, 6, 300, "-30 min"}, {60, 2, 30, "-60 s"}};
    for (const TimeCase& c : times) {
        EXPECT_EQ(TimeTickStep(c.span, c.maxTicks), c.step) << c.span;
        const std::vector<double> ticks = TimeTicks(c.span, c.maxTicks);
        ASSERT_FALSE(ticks.empty()) << c.span;
        EXPECT_EQ(TimeTickText(ticks.front(), c.step), c.step >= 60 ? "0 min" : "0 s");
        EXPECT_EQ(ticks.back(), -c.span) << c.span;
        EXPECT_EQ(TimeTickText(ticks.back(), c.step), c.oldest) << c.span;
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.maxTicks) + 1) << c.span;
    }

    struct ValueCase {
        double low, high;
        int maxTicks;
        double scaleLow, scaleHigh, step;
        int decimals;
    };
    // Worked by hand: the smallest step of 1, 2, 5 x 10^k whose whole steps around the values
    // number at most maxTicks.
    const ValueCase values[] = {
        {100.0, 118.0, 5, 100.0, 120.0, 5.0, 0},
        {1.2344, 1.2346, 4, 1.2344, 1.2346, 0.00005, 5},
        {-0.3, 0.2, 5, -0.3, 0.2, 0.1, 1},
        {-12.0, 180.0, 4, -100.0, 200.0, 100.0, 0},
    };
    for (const ValueCase& c : values) {
        const ValueScale scale = RoundValueScale(c.low, c.high, c.maxTicks);
        EXPECT_NEAR(scale.low, c.scaleLow, 1e-12) << c.low << ".." << c.high;
        EXPECT_NEAR(scale.high, c.scaleHigh, 1e-12) << c.low << ".." << c.high;
        EXPECT_NEAR(scale.step, c.step, 1e-15) << c.low << ".." << c.high;
        EXPECT_EQ(scale.decimals, c.decimals) << c.low << ".." << c.high;
        ASSERT_FALSE(scale.ticks.empty());
        EXPECT_LE(scale.ticks.size(), static_cast<std::size_t>(c.maxTicks) + 1);
        EXPECT_NEAR(scale.ticks.front(), c.scaleLow, 1e-12);
        EXPECT_NEAR(scale.ticks.back(), c.scaleHigh, 1e-12);
        for (const double tick : scale.ticks)
            EXPECT_FALSE(std::signbit(tick) && tick == 0.0) << "no -0 to print";
    }
    EXPECT_TRUE(RoundValueScale(1.0, 1.0, 4).ticks.empty()) << "no span, no ticks";
}

TEST(LiveStatistics, HandComputedSeries) {
    // 2 4 4 4 5 5 7 9: mean 5, squared deviations 32, sample variance 32/7.
    const std::vector<double> values = {2, 4, 4, 4, 5, 5, 7, 9};
    const SeriesStatistics s = ComputeStatistics(values);
    EXPECT_EQ(s.count, 8U);
    EXPECT_DOUBLE_EQ(s.minimum, 2.0);
    EXPECT_DOUBLE_EQ(s.maximum, 9.0);
    EXPECT_DOUBLE_EQ(s.mean, 5.0);
    EXPECT_DOUBLE_EQ(s.standardDeviation, std::sqrt(32.0 / 7.0));
    EXPECT_DOUBLE_EQ(s.PeakToPeak(), 7.0);

    const std::vector<double> one = {3.5};
    EXPECT_EQ(ComputeStatistics(one).standardDeviation, 0.0);
    EXPECT_EQ(ComputeStatistics(one).PeakToPeak(), 0.0);
    EXPECT_EQ(ComputeStatistics({}).count, 0U);

    // A value that is no number is not counted.
    const std::vector<double> withGap = {1.0, std::nan(""), 3.0};
    EXPECT_EQ(ComputeStatistics(withGap).count, 2U);
    EXPECT_DOUBLE_EQ(ComputeStatistics(withGap).mean, 2.0);

    RunningStatistics running;
    running.Add(10.0);
    running.Reset();
    running.Add(1.0);
    EXPECT_DOUBLE_EQ(running.Result().mean, 1.0) << "reset forgets";
}

TEST(LiveStatistics, MillionSamplesOfALargeMeanKeepTheirSmallNoise) {
    // 123456.7 +/- 0.05 alternating: mean 123456.7, sample deviation 0.05 * sqrt(n / (n - 1)).
    // The sum of squares would lose every digit of the noise at this mean.
    constexpr int n = 1'000'000;
    RunningStatistics running;
    for (int i = 0; i < n; ++i)
        running.Add(123456.7 + (i % 2 == 0 ? 0.05 : -0.05));
    const SeriesStatistics s = running.Result();
    EXPECT_EQ(s.count, static_cast<std::size_t>(n));
    EXPECT_NEAR(s.mean, 123456.7, 1e-7);
    EXPECT_NEAR(s.standardDeviation, 0.05 * std::sqrt(n / (n - 1.0)), 1e-6)
        << "exact to the displayed decimals and beyond";
    EXPECT_NEAR(PeakToPeakDivisions(s, DivisionOfDecimals(2)), 10.0, 1e-6);
}

TEST(LiveStatistics, PeakToPeakInDisplayDivisions) {
    const std::vector<double> values = {100.2, 100.5, 100.3};
    const SeriesStatistics s = ComputeStatistics(values);
    EXPECT_NEAR(PeakToPeakDivisions(s, DivisionOfDecimals(1)), 3.0, 1e-9);
    EXPECT_NEAR(PeakToPeakDivisions(s, DivisionOfDecimals(0)), 0.3, 1e-9);
    EXPECT_EQ(PeakToPeakDivisions(s, 0.0), 0.0);
}

TEST(LiveTrend, ShownTextsBecomeNumbersWithTheirDecimals) {
    struct Case {
        const char* text;
        bool number;
        double value;
        int decimals;
    };
    // The window's own texts: weights, signals, dashes and overflow marks.
    const Case cases[] = {
        {"945.2", true, 945.2, 1},   {"-0.0012", true, -0.0012, 4},
        {" 12 ", true, 12.0, 0},     {"+3.", true, 3.0, 0},
        {"----------", false, 0, 0}, {"EEEEEE", false, 0, 0},
        {"1e5", false, 0, 0},        {"", false, 0, 0},
        {"1.2.3", false, 0, 0},      {"12 kg", false, 0, 0},
        {"-", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseShownNumber(c.text);
        ASSERT_EQ(parsed.has_value(), c.number) << "'" << c.text << "'";
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->value, c.value) << c.text;
            EXPECT_EQ(parsed->decimals, c.decimals) << c.text;
        }
    }
}

TEST(LiveTrend, GapsAreMarkedOnceAndOldPointsDropped) {
    LiveTrend trend({TrendSeries("Weight", "kg"), TrendSeries("Input signal", "mV/V")});
    trend.Add(0.0, {"1.0", "0.5000"});
    trend.Add(0.2, {"----------", "0.5001"});
    trend.Add(0.4, {"----------"}); // the signal is missing: a gap too
    trend.Add(0.6, {"2.0", "0.5002"});
    const TrendSeries& weight = trend.Series()[0];
    ASSERT_EQ(weight.Points().size(), 3U);
    EXPECT_TRUE(std::isnan(weight.Points()[1].value));
    EXPECT_EQ(weight.StatisticsSince(0.0).count, 2U);
    EXPECT_DOUBLE_EQ(weight.StatisticsSince(0.1).mean, 2.0) << "the span starts at 0.1 s";
    EXPECT_EQ(trend.Series()[1].Decimals(), 4);
    EXPECT_EQ(trend.Series()[1].Points().size(), 4U);

    trend.Add(LiveTrend::kKeptSeconds + 0.5, {"3.0", "0.6"});
    EXPECT_EQ(weight.Points().front().seconds, 0.6) << "older than the kept time";
    trend.Clear();
    EXPECT_TRUE(weight.Points().empty());
}

TEST(LiveLog, LinesQuoteWhatCsvMustQuote) {
    EXPECT_EQ(CsvField("ORV 3"), "ORV 3");
    EXPECT_EQ(CsvField("Tank, north"), "\"Tank, north\"");
    EXPECT_EQ(CsvField("the \"big\" one"), "\"the \"\"big\"\" one\"");
    EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvField(""), "");

    using namespace std::chrono;
    const auto time = sys_days{year{2026} / 12 / 14} + hours{1} + minutes{50} + milliseconds{123};
    EXPECT_EQ(IsoTime(time), "2026-12-14T01:50:00.123Z");
    const LiveLogRecord record{time,           3,          "MIV 3, \"Scale\"", "121.36", "kg",
                               "Normal state", "No errors"};
    const std::string line = LiveLogLine(record);
    EXPECT_EQ(line, "2026-12-14T01:50:00.123Z,3,\"MIV 3, \"\"Scale\"\"\",121.36,kg,Normal "
                    "state,No errors");
}

TEST(LiveLog, FileHasTheHeaderAndEachLineAtOnce) {
    const auto path = std::filesystem::temp_directory_path() / "pondix_live_log_test.csv";
    LiveLogFile log;
    std::string reason;
    ASSERT_TRUE(log.Open(path.string(), reason)) << reason;
    LiveLogRecord record;
    record.address = 1;
    record.type = "ORV 3";
    record.value = "945.2";
    ASSERT_TRUE(log.Write(record));
    {
        // Read while the log is still open: the line is already on disk.
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), std::string(kLiveLogHeader) + "\n" + LiveLogLine(record) + "\n");
    }
    log.Close();
    std::filesystem::remove(path);

    EXPECT_FALSE(log.Open("/nonexistent-dir/x.csv", reason));
    EXPECT_NE(reason.find("/nonexistent-dir/x.csv"), std::string::npos) << reason;
    EXPECT_FALSE(log.Write(record)) << "nothing open";
}

TEST(LiveLog, ValueOfAShownTextAndProposedName) {
    // Rows: what the windows show (padded numbers, signs) and their placeholders for no value.
    const struct {
        const char* shown;
        const char* value;
    } rows[] = {{"   945.2", "945.2"}, {"-0.0123 ", "-0.0123"}, {"12", "12"},
                {"------", ""},        {"EEEEEE", ""},          {"", ""}};
    for (const auto& row : rows)
        EXPECT_EQ(LoggedValue(row.shown), row.value) << "\"" << row.shown << "\"";

    using namespace std::chrono;
    const std::string name = ProposedLogName(system_clock::now(), "addr3");
    // pondix-log-addr3-YYYYMMDD-HHMMSS.csv
    ASSERT_EQ(name.size(), std::string("pondix-log-addr3-20261214-045900.csv").size()) << name;
    EXPECT_EQ(name.rfind("pondix-log-addr3-", 0), 0U) << name;
    EXPECT_EQ(name[25], '-') << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".csv") << name;
    EXPECT_EQ(ProposedLogName(system_clock::now(), "").rfind("pondix-log-2", 0), 0U);
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LiveLogSessionTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path); }

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "pondix_live_log_session_test.csv";
    test::ScriptedPrompter prompter;
    LiveLogSession log{prompter};
};

TEST_F(LiveLogSessionTest, CancelledOrUncreatableFileStartsNoLog) {
    prompter.ExpectFileChoice("");
    EXPECT_FALSE(log.Start(kNoOwner, ""));
    EXPECT_FALSE(log.Running());
    EXPECT_TRUE(prompter.Prompts().empty()) << "a cancelled choice is no error";
    ASSERT_EQ(prompter.FileChoices().size(), 1U);
    EXPECT_TRUE(prompter.FileChoices()[0].save);
    EXPECT_EQ(prompter.FileChoices()[0].defaultExtension, "csv");

    prompter.ExpectFileChoice("/nonexistent-pondix-dir/log.csv");
    EXPECT_FALSE(log.Start(kNoOwner, ""));
    EXPECT_FALSE(log.Running());
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const std::string& text = prompter.Prompts()[0].text;
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
    EXPECT_NE(text.find("/nonexistent-pondix-dir/log.csv"), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << "the system's reason";
    EXPECT_FALSE(log.Write(LiveLogRecord{}, kNoOwner)) << "no log runs";
}

// The file may grow no further (as on a full disk): the write fails, the log ends with a message
// that gives the system's reason, and the lines written before are in the file.
TEST_F(LiveLogSessionTest, FailedWriteEndsTheLogAndKeepsTheLinesBefore) {
    prompter.ExpectFileChoice(path.string());
    ASSERT_TRUE(log.Start(kNoOwner, ""));
    LiveLogRecord record;
    record.address = 7;
    record.type = "ORV 3";
    record.value = "12.5";
    ASSERT_TRUE(log.Write(record, kNoOwner));
    ASSERT_TRUE(log.Write(record, kNoOwner));
    const std::string written = FileText(path);

    bool wrote = true;
    bool running = true;
    {
        const test::FileSizeCap full(std::filesystem::file_size(path));
        ASSERT_TRUE(full.Capped());
        wrote = log.Write(record, kNoOwner);
        running = log.Running();
    }

    EXPECT_FALSE(wrote);
    EXPECT_FALSE(running);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const std::string& text = prompter.Prompts()[0].text;
    EXPECT_NE(text.find(path.string()), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    EXPECT_FALSE(log.Write(record, kNoOwner)) << "the log has ended";
    EXPECT_EQ(prompter.Prompts().size(), 1U) << "one message";
    EXPECT_EQ(FileText(path), written);
    EXPECT_EQ(written, std::string(kLiveLogHeader) + "\n" + LiveLogLine(record) + "\n" +
                           LiveLogLine(record) + "\n");
}

} // namespace
} // namespace pondix
