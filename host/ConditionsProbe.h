#pragma once

#include <array>
#include <filesystem>

#include "bench/Kernel.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"
#include "host/ThreadState.h"
#include "result/Result.h"

// Reads the conditions of one run: once at its start, then just before and just after each
// kernel, never while one runs. Everything comes from /proc and /sys under root, but for the
// hypervisor (the processor's CPUID, read once by the caller) and the cycle counter.
class ConditionsProbe {
public:
    ConditionsProbe(std::filesystem::path root, CycleCounter& cycles, HypervisorId hypervisor)
        : root_(std::move(root)), cycles_(cycles), hypervisor_(std::move(hypervisor)) {}

    // The processor's facts, for the CPU the calling thread runs on.
    Cpu readCpu();

    // A new run begins: the machine's state, and the kernels' readings cleared.
    void start();
    // seconds is the kernel's own measured time.
    void beforeKernel(Kernel kernel);
    void afterKernel(Kernel kernel, double seconds);

    // What the last run found; a kernel that was not probed is all empty.
    const Conditions& conditions() const { return conditions_; }

private:
    struct Before {
        ThreadState thread;
        std::optional<std::int64_t> throttleCore, throttlePackage;
        std::optional<std::uint64_t> cycles;
    };
    std::optional<std::int64_t> throttleCount(int cpu, const char* name) const;
    std::optional<double> scalingMhz(int cpu) const;

    std::filesystem::path root_;
    CycleCounter& cycles_;
    HypervisorId hypervisor_;
    Conditions conditions_;
    std::array<Before, 3> before_;
};
