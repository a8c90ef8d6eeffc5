#pragma once
// Statistics of a live series: count, minimum, maximum, mean and standard deviation, kept in one
// pass that stays exact for a large mean with small noise (the running mean and the sum of squared
// deviations from it, never the sum of squares).
#include <cstddef>
#include <span>

namespace pondix {

struct SeriesStatistics {
    std::size_t count = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double standardDeviation = 0.0; // of the sample (n - 1); 0 below two values

    double PeakToPeak() const { return count == 0 ? 0.0 : maximum - minimum; }
};

class RunningStatistics {
public:
    void Add(double value);
    void Reset() { *this = RunningStatistics(); }
    SeriesStatistics Result() const;

private:
    std::size_t count_ = 0;
    double mean_ = 0.0;
    double squaredDeviations_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};

SeriesStatistics ComputeStatistics(std::span<const double> values);

// The peak-to-peak spread in display divisions of the given size (a value shown with d decimals
// moves in steps of 10^-d); 0 for a division that is not positive.
double PeakToPeakDivisions(const SeriesStatistics& statistics, double division);
// The display division of a value shown with this many decimals.
double DivisionOfDecimals(int decimals);

} // namespace pondix
