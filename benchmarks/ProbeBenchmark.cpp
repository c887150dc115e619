#include <benchmark/benchmark.h>

#include "host/ConditionsProbe.h"
#include "host/CpuFacts.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"

// What the conditions of a run cost on this machine's real /proc and /sys: a whole run's probe
// (its start and the readings around three kernels) must stay far below a millisecond, so that
// it neither lengthens a run nor warms or cools the CPU between two kernels.
namespace {

void WholeRun(benchmark::State& state) {
    PerfCycleCounter cycles;
    ConditionsProbe probe("/", cycles, readHypervisorId());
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

// Between two kernels, which is what a kernel's neighbour waits for.
void AroundOneKernel(benchmark::State& state) {
    PerfCycleCounter cycles;
    ConditionsProbe probe("/", cycles, {});
    probe.start();
    for (auto _ : state) {
        probe.beforeKernel(Kernel::Integer);
        probe.afterKernel(Kernel::Integer, 1.0);
        benchmark::DoNotOptimize(probe.conditions());
    }
}
BENCHMARK(AroundOneKernel)->Unit(benchmark::kMicrosecond);

// Once per result.
void CpuFactsAndHypervisor(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(readCpu("/", 0));
        benchmark::DoNotOptimize(readHypervisorId());
    }
}
BENCHMARK(CpuFactsAndHypervisor)->Unit(benchmark::kMicrosecond);

}  // namespace
