#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ThroughputProbe.h"
#include "host/ConditionsProbe.h"
#include "host/CpuFacts.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"
#include "host/SchedulerStats.h"
#include "host/ThreadClocks.h"

// What the conditions of a run cost on this machine's real /proc and /sys: a whole run's probe
// (its start, the core's calibration and the readings around three kernels) must stay within a
// few milliseconds, so that it neither lengthens a run nor warms or cools the CPU between two
// kernels. The readings and probes around one kernel must stay under 0.5 % of the shortest
// kernel of an accepted run (about 300 ms here, so 1.5 ms).
namespace {

void WholeRun(benchmark::State& state) {
    PerfCycleCounter cycles;
    TscThroughputProbe throughput;
    SystemThreadClocks clocks;
    ConditionsProbe probe("/", cycles, readHypervisorId(), throughput, clocks);
    for (auto _ : state) {
        probe.start();
        for (const Kernel kernel : kKernels) {
            probe.beforeKernel(kernel);
            probe.afterKernel(kernel, 1.0);
        }
        benchmark::DoNotOptimize(probe.conditions());
    }
}
BENCHMARK(WholeRun)->Unit(benchmark::kMicrosecond);

// Between two kernels, which is what a kernel's neighbour waits for: every reading and both
// probes of the core.
void AroundOneKernel(benchmark::State& state) {
    PerfCycleCounter cycles;
    TscThroughputProbe throughput;
    SystemThreadClocks clocks;
    ConditionsProbe probe("/", cycles, {}, throughput, clocks);
    probe.start();
    for (auto _ : state) {
        probe.beforeKernel(Kernel::Integer);
        probe.afterKernel(Kernel::Integer, 1.0);
        benchmark::DoNotOptimize(probe.conditions());
    }
}
BENCHMARK(AroundOneKernel)->Unit(benchmark::kMicrosecond);

// The readings of a kernel's CPU time, run-queue wait, switches and steal, once before and
// once after it, without the core's probe.
void CpuTimeAndStealReadings(benchmark::State& state) {
    SystemThreadClocks clocks;
    for (auto _ : state)
        for (int side = 0; side < 2; ++side) {
            benchmark::DoNotOptimize(readStealTicks("/"));
            benchmark::DoNotOptimize(readRunDelayNs("/"));
            benchmark::DoNotOptimize(clocks.involuntarySwitches());
            benchmark::DoNotOptimize(clocks.read());
        }
}
BENCHMARK(CpuTimeAndStealReadings)->Unit(benchmark::kMicrosecond);

// One probe of the core, of which a kernel takes two; the counters show what it read: the
// best and the median ticks per iteration over the benchmark's probes.
void OneThroughputProbe(benchmark::State& state) {
    TscThroughputProbe throughput;
    std::vector<double> ticks;
    for (auto _ : state)
        if (const auto reading = throughput.ticksPerIteration()) ticks.push_back(*reading);
    if (ticks.empty()) return;
    std::sort(ticks.begin(), ticks.end());
    state.counters["ticks_best"] = ticks.front();
    state.counters["ticks_median"] = ticks[ticks.size() / 2];
    state.counters["ticks_worst"] = ticks.back();
}
BENCHMARK(OneThroughputProbe)->Unit(benchmark::kMicrosecond);

// Once per result.
void CpuFactsAndHypervisor(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(readCpu("/", 0));
        benchmark::DoNotOptimize(readHypervisorId());
    }
}
BENCHMARK(CpuFactsAndHypervisor)->Unit(benchmark::kMicrosecond);

}  // namespace
