#pragma once
// The live values of an instrument window over time: one series per shown value (a weight, the
// input signal), fed with the texts the window shows at each poll, so that the trend costs no
// request of its own. A text that is no number (dashes, an error) leaves a gap.
#include "trend/live_statistics.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pondix {

// A number as a window shows it, with the decimals it is shown with.
struct ShownNumber {
    double value = 0.0;
    int decimals = 0;
};
// Decimal notation only (sign, digits, one point); anything else is no number.
std::optional<ShownNumber> ParseShownNumber(const std::string& text);

struct TrendPoint {
    double seconds; // since the trend started
    double value;   // NaN: a gap
};

class TrendSeries {
public:
    TrendSeries(std::string name, std::string unit)
        : name_(std::move(name)), unit_(std::move(unit)) {}

    void Add(double seconds, const std::string& shownText);
    // Forgets the points before the time.
    void DropBefore(double seconds);
    void Clear();

    const std::string& Name() const { return name_; }
    const std::string& Unit() const { return unit_; }
    void SetUnit(std::string unit) { unit_ = std::move(unit); }
    // The decimals of the last number shown (0 before any).
    int Decimals() const { return decimals_; }
    const std::deque<TrendPoint>& Points() const { return points_; }
    // The numbers from the time on.
    SeriesStatistics StatisticsSince(double seconds) const;

private:
    std::string name_;
    std::string unit_;
    int decimals_ = 0;
    std::deque<TrendPoint> points_;
};

// The series of one window, all fed at the same poll.
class LiveTrend {
public:
    // How much of the past is kept.
    static constexpr double kKeptSeconds = 30.0 * 60.0;

    explicit LiveTrend(std::vector<TrendSeries> series) : series_(std::move(series)) {}

    // One poll: the texts in the order of the series (missing ones are gaps).
    void Add(double seconds, const std::vector<std::string>& shownTexts);
    void Clear();

    std::vector<TrendSeries>& Series() { return series_; }
    const std::vector<TrendSeries>& Series() const { return series_; }
    double LastSeconds() const { return lastSeconds_; }

private:
    std::vector<TrendSeries> series_;
    double lastSeconds_ = 0.0;
};

} // namespace pondix
