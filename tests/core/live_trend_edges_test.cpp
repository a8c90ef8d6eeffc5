// The edges of the trend's memory and of the live log's CSV: a point exactly as old as the trend
// keeps (30 minutes) stays, an older one goes; every character that ends a CSV field or line,
// a lone carriage return included, makes the field quoted.
#include "trend/live_log.h"
#include "trend/live_trend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace pondix {
namespace {

TEST(LiveTrendEdges, PointsExactlyThirtyMinutesOldAreKept) {
    constexpr double kThirtyMinutes = 30.0 * 60.0;
    const struct {
        double newest; // seconds; the oldest point is at 0
        bool oldestKept;
    } rows[] = {
        {kThirtyMinutes - 0.25, true},
        {kThirtyMinutes, true},
        {kThirtyMinutes + 0.25, false},
    };
    for (const auto& row : rows) {
        LiveTrend trend({TrendSeries("Gross", "kg"), TrendSeries("Signal", "mV/V")});
        trend.Add(0.0, {"1.0", "0.5000"});
        trend.Add(row.newest, {"2.0", "0.6000"});
        for (const TrendSeries& series : trend.Series()) {
            ASSERT_FALSE(series.Points().empty()) << series.Name();
            EXPECT_EQ(series.Points().size(), row.oldestKept ? 2U : 1U)
                << series.Name() << " at " << row.newest << " s";
            EXPECT_EQ(series.Points().front().seconds, row.oldestKept ? 0.0 : row.newest)
                << series.Name() << " at " << row.newest << " s";
        }
    }
}

TEST(LiveLogEdges, FieldsWithALineEndCommaOrQuoteAreQuoted) {
    const struct {
        const char* text;
        const char* field;
    } rows[] = {
        {"Overload", "Overload"},
        {"Over\rload", "\"Over\rload\""},
        {"Over\nload", "\"Over\nload\""},
        {"Over\r\nload", "\"Over\r\nload\""},
        {"\r", "\"\r\""},
        {"Over,load", "\"Over,load\""},
        {"Over\"load", "\"Over\"\"load\""},
        {"Over\tload", "Over\tload"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CsvField(row.text), row.field) << row.field;

    // In a line of the log, the status an instrument gave.
    LiveLogRecord record;
    record.time = std::chrono::system_clock::time_point{};
    record.address = 3;
    record.type = "ORV 3";
    record.value = "250.0";
    record.unit = "kg";
    record.state = "Normal state";
    record.status = "Over\rload";
    EXPECT_EQ(LiveLogLine(record),
              "1970-01-01T00:00:00.000Z,3,ORV 3,250.0,kg,Normal state,\"Over\rload\"");
}

} // namespace
} // namespace pondix
