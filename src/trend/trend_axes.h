#pragma once
// The scales of the trend's plots: ticks and grid lines at round values, on the time axis (whole
// seconds or minutes back from the newest point) and on the value axis (1, 2 or 5 times a power
// of ten).
#include <string>
#include <vector>

namespace pondix {

// The step between time ticks for a span: a round number of seconds or minutes that gives at
// most maxTicks intervals.
double TimeTickStep(double spanSeconds, int maxTicks);
// The ticks of a span ending at 0: 0, -step, -2 step ... down to -span.
std::vector<double> TimeTicks(double spanSeconds, int maxTicks);
// "-30 s", or "-5 min" where the step is whole minutes; "0 s" / "0 min" at the newest point.
std::string TimeTickText(double secondsBack, double step);

// A value axis from low to high widened to whole steps of 1, 2 or 5 times a power of ten, with
// at most maxTicks intervals, and the decimals its ticks need.
struct ValueScale {
    double low = 0.0;
    double high = 0.0;
    double step = 0.0;
    int decimals = 0;
    std::vector<double> ticks;
};
ValueScale RoundValueScale(double low, double high, int maxTicks);

} // namespace pondix
