#include "bench/ThroughputProbe.h"

#include <gtest/gtest.h>

namespace {

// Not a speed: that the loop runs and its ticks come back as a count per iteration. Twelve
// additions take more than one tick on any core and not a thousand.
TEST(ThroughputProbe, TicksPerIterationOnThisProcessor) {
    TscThroughputProbe probe;
    const std::optional<double> ticks = probe.ticksPerIteration();
#if defined(__x86_64__)
    ASSERT_TRUE(ticks.has_value());
    EXPECT_GT(*ticks, 1.0);
    EXPECT_LT(*ticks, 1000.0);
#else
    EXPECT_EQ(ticks, std::nullopt);
#endif
    EXPECT_EQ(timeAdditions(0), std::nullopt);
}

}  // namespace
