/*
 * Picks round tick steps for the trend's two axes. Time ticks are negative offsets back from the
 * newest point, spaced by a table step or whole hours, and labelled in seconds or whole minutes.
 * The value axis is widened outward to multiples of 1, 2, 5, 10, 20 or 50 times a power of ten.
 */
#include "trend/trend_axes.h"

#include <algorithm>
#include <cmath>

namespace pondix {
namespace {
// Seconds between ticks that read as round times.
constexpr double kTimeSteps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 900, 1800, 3600};
constexpr double kMinute = 60.0;
} // namespace

// The first table step that gives at most maxTicks intervals wins: a 300 s span with 6 ticks gives
// 300/30 = 10, then 300/60 = 5, so 60. A non-positive maxTicks counts as one interval.
double TimeTickStep(double spanSeconds, int maxTicks) {
    const double intervals = maxTicks > 0 ? maxTicks : 1;
    for (const double step : kTimeSteps) {
        if (spanSeconds / step <= intervals)
            return step;
    }
    return std::ceil(spanSeconds / intervals / 3600.0) * 3600.0;
}

std::vector<double> TimeTicks(double spanSeconds, int maxTicks) {
    std::vector<double> ticks;
    if (!(spanSeconds > 0.0))
        return ticks;
    const double step = TimeTickStep(spanSeconds, maxTicks);
    // The 1e-9 slack keeps -span itself as a tick when n * step lands just above it; span 300 with
    // step 60 gives 0 down to -300, six ticks.
    for (int n = 0; n * step <= spanSeconds + 1e-9; ++n)
        ticks.push_back(-n * step);
    return ticks;
}

std::string TimeTickText(double secondsBack, double step) {
    const bool minutes = step >= kMinute && std::fmod(step, kMinute) == 0.0;
    const long long shown = std::llround(minutes ? secondsBack / kMinute : secondsBack);
    return std::to_string(shown) + (minutes ? " min" : " s");
}

ValueScale RoundValueScale(double low, double high, int maxTicks) {
    ValueScale scale{low, high, 0.0, 0, {}};
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || maxTicks < 1)
        return scale;
    const double rough = (high - low) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The smallest round step that keeps the widened axis within maxTicks intervals.
    for (const double factor : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0}) {
        const double step = factor * power;
        // A value on a tick stays on it despite the rounding of the division.
        const double first = std::floor(low / step + 1e-6);
        const double last = std::ceil(high / step - 1e-6);
        // Example: low 0.3, high 9.7, 5 ticks gives power 1. Factor 1 needs 0..10, ten intervals;
        // factor 2 needs 0..5, so step 2 and ticks 0 to 10.
        if (last - first <= maxTicks) {
            scale.step = step;
            scale.low = first * step;
            scale.high = last * step;
            for (double n = first; n <= last; n += 1.0)
                scale.ticks.push_back(n * step + 0.0); // never -0
            break;
        }
    }
    // Decimals follow the step: 2 gives 0, 0.2 gives 1, 0.05 gives 2.
    scale.decimals = std::clamp(static_cast<int>(-std::floor(std::log10(scale.step) + 1e-9)), 0, 9);
    return scale;
}

} // namespace pondix
