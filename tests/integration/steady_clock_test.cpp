#include "platform/steady_clock.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

TEST(SteadyClock, WaitsLastMoreThanAskedAndTimeOnlyMovesOn) {
    SteadyClock clock;
    for (const int ms : {1, 5, 20}) {
        std::int64_t start = clock.NowMicros();
        clock.BusyWaitMs(ms);
        EXPECT_GT(clock.NowMicros() - start, ms * 1000) << "busy wait " << ms;

        start = clock.NowMicros();
        clock.SleepMs(ms);
        EXPECT_GE(clock.NowMicros() - start, ms * 1000) << "sleep " << ms;
    }
    const std::int64_t before = clock.NowMicros();
    clock.BusyWaitMs(0);
    clock.SleepMs(-3);
    EXPECT_GE(clock.NowMicros(), before);
}

} // namespace
} // namespace pondix
