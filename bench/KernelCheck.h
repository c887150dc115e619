#pragma once

#include <cstdint>
#include <stdexcept>

#include "bench/BenchmarkRun.h"

// Every step of a kernel lowers its counter by exactly one, so a kernel that did the work its
// score counts ends exactly on its bound: -50,000,000 k, -25,000,000 k or -5,000,000 k (the
// integer kernel's passes add up to the same). Any other end means the loop did not run the
// steps the score is computed from (a faulty or unstable processor, a miscompiled build), and
// the score would be a number about nothing.
long double expectedCounter(Kernel kernel, std::uint8_t k);

// A kernel ended on another counter than its bound: the run is no result. The message is one
// line for the user, naming the kernel and both values.
class KernelMiscount : public std::runtime_error {
public:
    KernelMiscount(Kernel kernel, std::uint8_t k, long double counted);

    Kernel kernel() const { return kernel_; }
    std::uint8_t k() const { return k_; }
    long double expected() const { return expectedCounter(kernel_, k_); }
    long double counted() const { return counted_; }

private:
    Kernel kernel_;
    std::uint8_t k_;
    long double counted_;
};

// Throws KernelMiscount unless result ended on the bound of kernel for k.
void checkCounter(Kernel kernel, std::uint8_t k, const KernelResult& result);
