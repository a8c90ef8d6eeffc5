/*
 * Tests the three ways SteadyClock waits (busy wait, silence and sleep) at 1, 5 and 20 ms against
 * its own microsecond clock, then checks that waits of zero or negative length return and that the
 * clock never goes back.
 */
#include "platform/steady_clock.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

TEST(SteadyClock, WaitsLastMoreThanAskedAndTimeOnlyMovesOn) {
    SteadyClock clock;
    for (const int ms : {1, 5, 20}) {
        std::int64_t start = clock.NowMicros();
        clock.BusyWaitMs(ms);
        // A busy wait must pass strictly more than ms * 1000 microseconds, e.g. over 5000 for 5
        // ms, while a sleep below may end at exactly that time.
        EXPECT_GT(clock.NowMicros() - start, ms * 1000) << "busy wait " << ms;

        // Many short silences in a row: the learnt margin never lets one end early.
        for (int i = 0; i < 20; ++i) {
            start = clock.NowMicros();
            clock.WaitSilenceMs(ms);
            EXPECT_GT(clock.NowMicros() - start, ms * 1000) << "silence " << ms;
        }

        start = clock.NowMicros();
        clock.SleepMs(ms);
        EXPECT_GE(clock.NowMicros() - start, ms * 1000) << "sleep " << ms;
    }
    // Zero and negative lengths are accepted without failing, and the clock read after them is no
    // earlier than before.
    const std::int64_t before = clock.NowMicros();
    clock.BusyWaitMs(0);
    clock.WaitSilenceMs(0);
    clock.WaitSilenceMs(-1);
    clock.SleepMs(-3);
    EXPECT_GE(clock.NowMicros(), before);
}

} // namespace
} // namespace pondix
