#include "Statistics.h"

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

}  // namespace
