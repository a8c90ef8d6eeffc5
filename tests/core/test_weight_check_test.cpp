// The check with test weights: the stable-reading rule and the errors and verdicts.
#include "calibration/test_weight_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix {
namespace {

CheckSample Sample(double value, bool motion = false, int decimals = 1) {
    return {true, value, decimals, motion};
}

// A moving scale never gives a reading by itself, however long it is watched; the user may take
// one, which is marked unstable. A stable one is taken as soon as the rule holds.
TEST(TestWeightCheck, AReadingIsTakenOnlyWhenStableOrByHand) {
    CTestWeightCheck check({100.0}, StableRule{5, 2.0});
    ASSERT_EQ(check.StepCount(), 3U);
    // The motion bit set with a steady value, then a value that moves without the bit, then a
    // poll with no valid weight among steady ones.
    for (int poll = 0; poll < 50; ++poll)
        EXPECT_FALSE(check.Feed(Sample(0.0, true))) << "motion bit, poll " << poll;
    for (int poll = 0; poll < 50; ++poll)
        EXPECT_FALSE(check.Feed(Sample(poll % 2 == 0 ? 0.0 : 0.3))) << "3 divisions apart";
    for (int poll = 0; poll < 50; ++poll)
        EXPECT_FALSE(check.Feed(poll % 4 == 0 ? CheckSample{} : Sample(0.0))) << "a gap";
    EXPECT_FALSE(check.StepTaken());
    ASSERT_TRUE(check.TakeByHand());
    EXPECT_TRUE(check.Readings()[0].unstable);
    EXPECT_NEAR(check.Readings()[0].reading, 0.0, 1e-9);
    check.Next();

    // Four steady values are not yet enough; the fifth is, and within 2 divisions.
    for (const double value : {100.1, 100.2, 100.0, 100.1})
        EXPECT_FALSE(check.Feed(Sample(value)));
    EXPECT_TRUE(check.Feed(Sample(100.2)));
    EXPECT_FALSE(check.Readings()[1].unstable);
    EXPECT_NEAR(check.Readings()[1].reading, 100.2, 1e-9);
    EXPECT_NEAR(check.Readings()[1].spreadDivisions, 2.0, 1e-9);
    EXPECT_FALSE(check.Feed(Sample(100.2))) << "taken once";
    check.Next();
    EXPECT_FALSE(check.Feed(Sample(0.0))) << "the values of the step before are forgotten";
}

// The error in the unit and in divisions against a tolerance in either. Expected values worked out
// by hand: division 0.1 for one decimal, 0.01 for two.
TEST(TestWeightCheck, ErrorsAndVerdicts) {
    struct Case {
        double nominal;
        double reading;
        int decimals;
        CheckTolerance tolerance;
        const char* error;
        const char* divisions;
        const char* verdict;
    };
    const Case cases[] = {
        {100.0, 100.2, 1, {2.0, true}, "0.2", "2.0", "pass"},
        {100.0, 100.3, 1, {2.0, true}, "0.3", "3.0", "fail"},
        {100.0, 99.8, 1, {2.0, true}, "-0.2", "-2.0", "pass"},
        {200.0, 200.05, 2, {0.05, false}, "0.05", "5.0", "pass"},
        {200.0, 199.94, 2, {0.05, false}, "-0.06", "-6.0", "fail"},
        {0.0, 0.0, 1, {1.0, true}, "0.0", "0.0", "pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        CheckReading reading{c.nominal, true, c.reading, c.decimals};
        const CheckReadingTexts texts = TextsOf(reading, c.tolerance);
        EXPECT_EQ(texts.error, c.error);
        EXPECT_EQ(texts.errorDivisions, c.divisions);
        EXPECT_EQ(texts.verdict, c.verdict);
    }
    EXPECT_EQ(TextsOf(CheckReading{100.0}, {}).verdict, "") << "not taken: no verdict";
    EXPECT_FALSE(CheckReading{100.0}.Passes({1000.0, false}));
}

} // namespace
} // namespace pondix
