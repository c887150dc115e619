#include <gtest/gtest.h>

#include "bench/FloatingEnvironment.h"
#include "bench/KernelCheck.h"
#include "bench/Kernels.h"

namespace {

class KernelsTest : public ::testing::Test {
protected:
    void SetUp() override { setFloatingEnvironment(); }
};

// Each step lowers the counter by exactly one, so a kernel ends on its bound.
TEST_F(KernelsTest, EachKernelEndsOnItsBound) {
    EXPECT_EQ(integerKernel(2).x, -100000000.0L);
    EXPECT_EQ(doubleKernel(2).x, -50000000.0L);
    EXPECT_EQ(real48Kernel(2).x, -10000000.0L);
}

TEST_F(KernelsTest, ReadsTheClockAroundTheLoop) {
    const KernelResult result = real48Kernel(2);
    EXPECT_GT(rtime_u(result.t1, result.t2), 0.0L);
    EXPECT_LT(rtime_u(result.t1, result.t2), 600.0L);
}

// Beyond k = 10 the 32-bit counter counts k / 10 passes down to -500,000,000, so the work
// still grows five-fold instead of a wrapped bound making no step at all.
TEST_F(KernelsTest, TheIntegerKernelCountsPassesWhereItsBoundLeavesThirtyTwoBits) {
    const KernelResult result = integerKernel(50);
    EXPECT_EQ(result.x, -2500000000.0L);
    EXPECT_NO_THROW(checkCounter(Kernel::Integer, 50, result));
}

}  // namespace
