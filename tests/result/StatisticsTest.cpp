#include "result/Statistics.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct SummaryCase {
    std::vector<std::int64_t> values;
    double median;
    std::int64_t minimum, maximum;
    std::optional<double> variation;
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, MedianExtremesAndVariation) {
    const SummaryCase& c = GetParam();
    const ScoreSummary s = summarize(c.values);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
    ASSERT_EQ(s.variation.has_value(), c.variation.has_value());
    if (c.variation) {
        EXPECT_NEAR(*s.variation, *c.variation, 1e-9);
    }
}

// The variations by hand: sample standard deviation (n - 1) over the mean.
INSTANTIATE_TEST_SUITE_P(
    Scores, SummaryTest,
    testing::Values(SummaryCase{{1714}, 1714, 1714, 1714, std::nullopt},  // one run: unknown
                    SummaryCase{{3, 1, 2}, 2, 1, 3, 0.5},
                    SummaryCase{{40, 10, 30, 20}, 25, 10, 40, 0.5163977794943222},
                    SummaryCase{{7, 8}, 7.5, 7, 8, 0.09428090415820634},
                    SummaryCase{{90, 110}, 100, 90, 110, 0.1414213562373095},
                    SummaryCase{{5, 5, 5}, 5, 5, 5, 0.0},
                    SummaryCase{{0, 0}, 0, 0, 0, std::nullopt}));  // no mean to divide by

// The ranks of the distribution-free interval, as the binomial tables give them: n = 10 has
// P(X <= 1) = 11 / 1024 and P(X <= 2) = 56 / 1024; n = 20 P(X <= 5) = 0.0207 and
// P(X <= 6) = 0.0577; n = 100 P(X <= 39) = 0.0176 and P(X <= 40) = 0.0284.
TEST(MedianInterval, RanksOfTheOrderStatistics) {
    const std::pair<std::size_t, std::optional<std::pair<std::size_t, std::size_t>>> cases[] = {
        {1, std::nullopt},          {5, std::nullopt},       {6, std::pair{1u, 6u}},
        {9, std::pair{2u, 8u}},     {10, std::pair{2u, 9u}}, {20, std::pair{6u, 15u}},
        {100, std::pair{40u, 61u}},
    };
    for (const auto& [n, ranks] : cases) EXPECT_EQ(medianIntervalRanks95(n), ranks) << n;
}

TEST(MedianInterval, IsNullBelowSixRunsAndOrderStatisticsFromThere) {
    EXPECT_EQ(summarize(std::vector<std::int64_t>{5, 1, 4, 2, 3}).confidence95, std::nullopt);
    const std::vector<std::int64_t> ten{100, 91, 99, 105, 97, 93, 102, 98, 120, 95};
    // Sorted: 91 93 95 97 98 99 100 102 105 120; the second and the ninth.
    EXPECT_EQ(summarize(ten).confidence95, (std::pair<std::int64_t, std::int64_t>{93, 105}));
}

TEST(FirstIsSlow, MoreThanThreePercentBelowTheMedianOfTheOthers) {
    const std::pair<std::vector<std::int64_t>, bool> cases[] = {
        {{1000}, false},
        {{969, 1000, 1000, 990}, true},   // the others' median is 1000; 969 < 970
        {{970, 1000, 1000, 990}, false},  // exactly 3 %
        {{900, 1000}, true},
        {{1100, 1000, 1000}, false},  // faster is no warm-up
    };
    for (const auto& [scores, slow] : cases) EXPECT_EQ(firstIsSlow(scores), slow) << scores[0];
}

}  // namespace
