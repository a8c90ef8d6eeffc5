/*
 * Keeps the count, mean, sum of squared deviations and the extremes as values come in. Result
 * turns them into SeriesStatistics, and ComputeStatistics runs a span through the same path.
 */
#include "trend/live_statistics.h"

#include <algorithm>
#include <cmath>

namespace pondix {

void RunningStatistics::Add(double value) {
    // NaN and infinities are ignored, so trend gaps never count.
    if (!std::isfinite(value))
        return;
    ++count_;
    if (count_ == 1) {
        mean_ = minimum_ = maximum_ = value;
        squaredDeviations_ = 0.0;
        return;
    }
    // Welford: the deviation from the old mean times the deviation from the new one.
    const double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    // For 10 then 12: delta 2, mean 11, squared deviations 2 × 1 = 2, so Result gives sqrt(2 / 1)
    // ≈ 1.41.
    squaredDeviations_ += delta * (value - mean_);
    minimum_ = std::min(minimum_, value);
    maximum_ = std::max(maximum_, value);
}

SeriesStatistics RunningStatistics::Result() const {
    SeriesStatistics result;
    result.count = count_;
    if (count_ == 0)
        return result;
    result.minimum = minimum_;
    result.maximum = maximum_;
    result.mean = mean_;
    if (count_ > 1)
        result.standardDeviation =
            std::sqrt(std::max(0.0, squaredDeviations_) / static_cast<double>(count_ - 1));
    return result;
}

SeriesStatistics ComputeStatistics(std::span<const double> values) {
    RunningStatistics running;
    for (const double value : values)
        running.Add(value);
    return running.Result();
}

double PeakToPeakDivisions(const SeriesStatistics& statistics, double division) {
    if (!(division > 0.0))
        return 0.0;
    return statistics.PeakToPeak() / division;
}

double DivisionOfDecimals(int decimals) {
    // Decimals are clamped to 0..9: 2 gives 0.01, and a negative count gives 1.
    return std::pow(10.0, -std::clamp(decimals, 0, 9));
}

} // namespace pondix
