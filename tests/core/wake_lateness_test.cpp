// The learnt margin of a sleep that must not end late: the silence before a request and the sleep
// through a reply both take it.
#include "platform/wake_lateness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pondix {
namespace {

TEST(WakeLateness, MarginFollowsTheMeanWithinItsBounds) {
    // The reply sleep's figures: no lateness known, 100 us of slack, 100 us to 1 ms.
    WakeLateness lateness{0, 100, 100, 1000};
    EXPECT_EQ(lateness.MarginMicros(), 100);

    // Sleeps that wake 400 us late draw the margin towards 500 us, an eighth of the way a sleep.
    lateness.Note(1000, 1400);
    EXPECT_EQ(lateness.MarginMicros(), 150);
    for (int i = 0; i < 60; ++i)
        lateness.Note(1000, 1400);
    // The integer easing stops within 7 us of the lateness.
    EXPECT_LE(std::abs(lateness.MarginMicros() - 500), 7);

    // Wakes on time draw it back to the slack alone.
    for (int i = 0; i < 80; ++i)
        lateness.Note(1000, 1000);
    EXPECT_LE(std::abs(lateness.MarginMicros() - 100), 7);
    EXPECT_GE(lateness.MarginMicros(), 100);
}

TEST(WakeLateness, OneVeryLateWakeCountsNoMoreThanTheUpperBound) {
    // The silence's figures: 60 us to begin with, 20 us of slack, 20 to 150 us.
    WakeLateness lateness{60, 20, 20, 150};
    EXPECT_EQ(lateness.MarginMicros(), 80);
    lateness.Note(0, 50'000); // a wake 50 ms late on a busy machine
    EXPECT_EQ(lateness.MarginMicros(), 60 + (150 - 60) / 8 + 20);
    for (int i = 0; i < 80; ++i)
        lateness.Note(0, 50'000);
    EXPECT_EQ(lateness.MarginMicros(), 150) << "the margin stays at its upper bound";
    // A clock that seems to wake early counts as on time.
    for (int i = 0; i < 80; ++i)
        lateness.Note(100, 90);
    EXPECT_LE(std::abs(lateness.MarginMicros() - 20), 7)
        << "the mean eases down to the rounding's rest";
}

} // namespace
} // namespace pondix
