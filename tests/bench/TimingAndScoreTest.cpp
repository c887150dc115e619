/*
 * Checks the arithmetic that turns two clock readings and an operation count into a printed score.
 * Elapsed seconds come from rtime_u, go with a count into score, and the rounded integer goes
 * through scoreText. The tables hold results worked out by hand, including a zero and a negative
 * duration.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/FloatingEnvironment.h"
#include "bench/FloatingPointError.h"
#include "bench/Score.h"
#include "bench/Timing.h"

namespace {

class TimingAndScoreTest : public ::testing::Test {
protected:
    void SetUp() override { setFloatingEnvironment(); }
};

TEST_F(TimingAndScoreTest, ElapsedTimeBorrowsAcrossFieldsAndMidnight) {
    // An end earlier than the start counts as the next day, so 22:00 to 1:00 is 10800 seconds,
    // while equal readings are zero and not a whole day.
    const struct {
        TimeOfDay t1, t2;
        long double seconds;
    } cases[] = {
        {{10, 59, 59, 900}, {11, 0, 0, 100}, 0.2L},
        {{12, 0, 0, 0}, {12, 0, 0, 0}, 0.0L},
        {{23, 59, 59, 500}, {0, 0, 0, 300}, 0.8L},  // the end is on the next day
        {{0, 0, 0, 0}, {23, 59, 59, 999}, 86399.999L},
        {{8, 30, 15, 250}, {9, 45, 10, 125}, 4494.875L},
        {{22, 0, 0, 0}, {1, 0, 0, 0}, 10800.0L},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(rtime_u(c.t1, c.t2)), static_cast<double>(c.seconds), 1e-12)
            << c.t1.hour << ":" << c.t1.minute << " to " << c.t2.hour << ":" << c.t2.minute;
}

TEST_F(TimingAndScoreTest, MonotonicReadingsAreTimesOfDay) {
    const TimeOfDay t = readTimeOfDay();
    EXPECT_GE(t.hour, 0);
    EXPECT_LT(t.hour, 24);
    EXPECT_LT(t.minute, 60);
    EXPECT_LT(t.second, 60);
    EXPECT_LT(t.millisecond, 1000);
}

TEST_F(TimingAndScoreTest, ScoresAreOperationsPerSecondInHundredThousands) {
    // The score is count * 6 / (seconds + 1e-9) / 100000: 100,000,000 in one second is 600,000,000
    // operations and scores 6000. Three thousand million operations exceed a signed 32-bit
    // integer, so that case fails if the product is ever narrowed.
    const struct {
        long double count, seconds;
        std::int64_t score;
        const char* text;
    } cases[] = {
        // A kernel that ended within the clock's resolution divides by 1e-9 alone.
        {100000000.0L, 0.0L, 6000000000000, "6000000000000"},
        {100000000.0L, 1.0L, 6000, "6000"},
        {500000000.0L, 1.0L, 30000, "30000"},  // 3,000,000,000 operations stay positive
        {100000000.0L, 0.3L, 20000, "20000"},  // 19999.99993 rounds to nearest
        {6250000000.0L, 2.5L, 150000, "150000"},
        {100.0L, 1.0L, 0, "0"},
        {100000000.0L, -1.0L, -6000, "-6000"},
        {10000000.0L, 0.7L, 857, "857"},  // 857.142...
    };
    for (const auto& c : cases) {
        const std::int64_t s = score(c.count, c.seconds);
        EXPECT_EQ(s, c.score) << c.count << " in " << c.seconds;
        EXPECT_EQ(scoreText(s), c.text);
    }
}

TEST_F(TimingAndScoreTest, ScoreTextHasFifteenSignificantDigitsAndNoGrouping) {
    EXPECT_EQ(scoreText(123456789012345), "123456789012345");
    EXPECT_EQ(scoreText(-42), "-42");
}

TEST_F(TimingAndScoreTest, AScoreBeyondSixtyFourBitsIsAnInvalidOperation) {
    // The quotient is about 6e34, far beyond the 9.2e18 a signed 64-bit score can hold; it has to
    // throw and not return a wrapped number.
    EXPECT_THROW(score(1e30L, 0.0L), FloatingPointInvalidOperation);
}

}  // namespace
