#include "host/SchedulerStats.h"

#include <gtest/gtest.h>

#include "tests/support/FixtureTree.h"

namespace {

struct RunDelayCase {
    const char* schedstat;  // null for no file
    std::optional<std::int64_t> waitedNs;
};

class RunDelayTest : public testing::TestWithParam<RunDelayCase> {};

TEST_P(RunDelayTest, TheSecondFieldOfSchedstat) {
    const FixtureTree tree;
    if (GetParam().schedstat) tree.write("proc/thread-self/schedstat", GetParam().schedstat);
    EXPECT_EQ(readRunDelayNs(tree.root()), GetParam().waitedNs);
}

INSTANTIATE_TEST_SUITE_P(Files, RunDelayTest,
                         testing::Values(RunDelayCase{"1200500 3400000 17\n", 3400000},
                                         RunDelayCase{nullptr, std::nullopt},
                                         RunDelayCase{"", std::nullopt},
                                         RunDelayCase{"1200500\n", std::nullopt},
                                         RunDelayCase{"1200500 many 17\n", std::nullopt}));

// The totals line, and a CPU whose line lacks its steal or holds a word for it; nothing after
// the CPUs' lines is read (the interrupt counts that follow them can be long).
TEST(StealTicks, TheEighthValueOfEachCpusLine) {
    const FixtureTree tree;
    tree.write("proc/stat",
               "cpu  4162524 0 404692 11755112 16730 0 19633 6930 0 0\n"
               "cpu0 373359 0 32549 681731 587 0 8075 600 0 0\n"
               "cpu1 356225 0 31395 700733 553 0 3862\n"
               "cpu2 356225 0 31395 700733 553 0 3862 x 0 0\n"
               "cpu3 1 2 3 4 5 6 7 8\n"
               "intr 1467 0 0\n"
               "cpu9 1 2 3 4 5 6 7 99\n");
    EXPECT_EQ(readStealTicks(tree.root()), (std::map<int, std::int64_t>{{0, 600}, {3, 8}}));
    EXPECT_TRUE(readStealTicks(tree.root() / "nothing").empty());
}

}  // namespace
