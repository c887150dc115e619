#pragma once

#include <cstdint>

#include "bench/Timing.h"

// The three measured loops. Each repeats x := x - ((x + x) / (x * 2)) while the counter is
// above its bound, so each step lowers the counter by exactly one and depends on the step
// before. t1 and t2 are read immediately around the loop.
struct KernelResult {
    long double x;  // the final counter (the integer kernel: minus the steps it counted)
    TimeOfDay t1, t2;
};

// The bounds, exact products of k: -50,000,000 k, -25,000,000 k and -5,000,000 k.
// The 32-bit counter cannot reach -50,000,000 k beyond k = 10, so from there on the integer
// kernel counts down in k / 10 passes to -500,000,000 and counts their sum; its work still
// grows with k as the others' does.
constexpr std::int32_t kIntegerPassBound = -500000000;

KernelResult integerKernel(std::uint8_t k);
KernelResult doubleKernel(std::uint8_t k);
KernelResult real48Kernel(std::uint8_t k);
