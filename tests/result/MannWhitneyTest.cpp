#include "result/MannWhitney.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<double> range(double first, double last, double step = 1) {
    std::vector<double> values;
    for (double v = first; v <= last; v += step) values.push_back(v);
    return values;
}

// Twenty values above every one of b = 1..20 but for those that sit below `contributions`'
// counts of b: U is the sum of the counts.
std::vector<double> withU(const std::vector<int>& contributions) {
    std::vector<double> values;
    for (std::size_t i = 0; i < contributions.size(); ++i)
        values.push_back(contributions[i] == 0 ? -static_cast<double>(i)
                                               : contributions[i] + 0.5 + 0.001 * double(i));
    return values;
}

TEST(MannWhitneyTest, AgainstValuesWorkedOutByHandAndFromTables) {
    const struct {
        const char* name;
        std::vector<double> a, b;
        double u, pValue;
        bool exact;
    } cases[] = {
        // Five against five: 252 ways to deal the ranks; U = 0 in 1, 1 in 1, 2 in 2, 3 in 3.
        {"5 and 5 apart", range(1, 5), range(6, 10), 0, 2.0 / 252, true},
        {"5 and 5, U = 2, the table's critical value at 5 %",
         {1, 2, 3, 4, 7},
         {5, 6, 8, 9, 10},
         2,
         2 * 4.0 / 252,
         true},
        {"5 and 5, U = 3, just above it",
         {1, 2, 3, 4, 8},
         {5, 6, 7, 9, 10},
         3,
         2 * 7.0 / 252,
         true},
        {"the other way round", range(6, 10), range(1, 5), 25, 2.0 / 252, true},
        // Ranks 1, 3, 3, 3, 5; of the ten ways to take three, sums 7 (3 ways), 9 (4), 11 (3).
        {"ties share their mean rank", {1, 2, 2}, {2, 3}, 1, 0.6, true},
        {"all equal", {4, 4, 4}, {4, 4}, 3, 1.0, true},
        {"one against one", {1}, {2}, 0, 1.0, true},
        // 25 odd and 25 even numbers: U = 0 + 1 + ... + 24 = 300, mean 312.5, variance
        // 25 * 25 * 51 / 12; z = 12 / 51.539.
        {"25 and 25 interleaved", range(1, 49, 2), range(2, 50, 2), 300, 0.8158901548607471, false},
        {"25 and 25 apart", range(1, 25), range(26, 50), 0, 1.4156562248495634e-09, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UTest test = mannWhitneyU(c.a, c.b);
        EXPECT_DOUBLE_EQ(test.u, c.u);
        EXPECT_NEAR(test.pValue, c.pValue, c.pValue * 1e-9);
        EXPECT_EQ(test.exact, c.exact);
    }
}

TEST(MannWhitneyTest, BeyondTwentyASideTiesNarrowTheVariance) {
    // 25 and 25 in four groups of equal values: mid-ranks 5.5, 18.5, 32.5, 45.5; U = 97.5;
    // the sum of t^3 - t over the groups is 990 + 2730 + 3360 + 990 = 8070.
    std::vector<double> a(10, 1.0), b(6, 2.0);
    a.insert(a.end(), 8, 2.0);
    a.insert(a.end(), 7, 3.0);
    b.insert(b.end(), 9, 3.0);
    b.insert(b.end(), 10, 4.0);
    const UTest test = mannWhitneyU(a, b);
    EXPECT_DOUBLE_EQ(test.u, 97.5);
    EXPECT_NEAR(test.pValue, 1.5851621645823818e-05, 1e-15);
    EXPECT_FALSE(test.exact);
}

TEST(MannWhitneyTest, TwentyASideIsStillExactAtTheTablesCriticalValue) {
    // Tables give U = 127 as the largest significant at 5 % two-sided for 20 and 20.
    std::vector<int> counts(20, 0);
    for (int i = 0; i < 6; ++i) counts[i] = 20;
    counts[6] = 7;
    const std::vector<double> b = range(1, 20);
    const UTest at = mannWhitneyU(withU(counts), b);
    EXPECT_TRUE(at.exact);
    EXPECT_DOUBLE_EQ(at.u, 127);
    EXPECT_LE(at.pValue, 0.05);
    counts[6] = 8;
    const UTest above = mannWhitneyU(withU(counts), b);
    EXPECT_DOUBLE_EQ(above.u, 128);
    EXPECT_GT(above.pValue, 0.05);
}

}  // namespace
