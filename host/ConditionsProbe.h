#pragma once

#include <array>
#include <filesystem>
#include <map>

#include "bench/Kernel.h"
#include "bench/ThroughputProbe.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"
#include "host/ThreadClocks.h"
#include "host/ThreadState.h"
#include "result/Result.h"

// Reads the conditions of one run: once at its start, then just before and just after each
// kernel, never while one runs. Everything comes from /proc and /sys under root, but for the
// hypervisor (the processor's CPUID, read once by the caller), the cycle counter, the thread's
// clocks and the core's throughput probe.
class ConditionsProbe {
public:
    ConditionsProbe(std::filesystem::path root, CycleCounter& cycles, HypervisorId hypervisor,
                    ThroughputProbe& throughput, ThreadClocks& clocks)
        : root_(std::move(root)),
          cycles_(cycles),
          hypervisor_(std::move(hypervisor)),
          throughput_(throughput),
          clocks_(clocks) {}
    // Without clocks and probe: a kernel's CPU time, switches, steal and contention stay empty.
    ConditionsProbe(std::filesystem::path root, CycleCounter& cycles, HypervisorId hypervisor);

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
        std::optional<ClockReading> clocks;
        std::optional<std::int64_t> runDelayNs, involuntarySwitches;
        std::map<int, std::int64_t> stealTicks;
    };
    std::optional<std::int64_t> throttleCount(int cpu, const char* name) const;
    std::optional<double> scalingMhz(int cpu) const;
    // One probe of the core over the best this process has seen, the probe itself among them.
    std::optional<double> contention();

    std::filesystem::path root_;
    CycleCounter& cycles_;
    HypervisorId hypervisor_;
    ThroughputProbe& throughput_;
    ThreadClocks& clocks_;
    bool calibrated_ = false;
    std::optional<double> bestTicks_;  // per iteration of the throughput probe
    Conditions conditions_;
    std::array<Before, 3> before_;
};
