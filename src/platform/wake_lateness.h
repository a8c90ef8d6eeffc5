#pragma once
// How late a thread's sleeps wake, on the mean. A sleep that must not end after a moment ends
// earlier by a margin of this mean and some slack, and the rest of the wait is spun or left to the
// kernel. The mean is eased over eight sleeps, and no wake counts for more than the margin's
// upper bound, so one late wake on a busy machine does not make every margin long.
#include <algorithm>
#include <cstdint>

namespace pondix {

class WakeLateness {
public:
    constexpr WakeLateness(std::int64_t initialMeanMicros, std::int64_t slackMicros,
                           std::int64_t minMarginMicros, std::int64_t maxMarginMicros)
        : mean_(initialMeanMicros), slack_(slackMicros), min_(minMarginMicros),
          max_(maxMarginMicros) {}

    // How much earlier than the moment the sleep is to end.
    std::int64_t MarginMicros() const { return std::clamp(mean_ + slack_, min_, max_); }
    // A sleep that was to end at wakeAtMicros ended at wokeMicros.
    void Note(std::int64_t wakeAtMicros, std::int64_t wokeMicros) {
        const std::int64_t late = std::clamp<std::int64_t>(wokeMicros - wakeAtMicros, 0, max_);
        mean_ += (late - mean_) / kEasing;
    }

private:
    static constexpr std::int64_t kEasing = 8;

    std::int64_t mean_;
    std::int64_t slack_;
    std::int64_t min_;
    std::int64_t max_;
};

} // namespace pondix
