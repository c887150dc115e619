#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/Kernels.h"
#include "benchmarks/AssemblyChains.h"

// Each kernel at k = 2 beside a reference chain, both timed in the same iteration so that they
// see the same machine: a shared, noisy machine slows both alike and leaves the ratio standing.
namespace {

constexpr std::uint8_t kWorkload = 2;
constexpr std::int32_t kIntegerBound = -50000000 * kWorkload;
constexpr double kDoubleBound = -25000000.0 * kWorkload;
constexpr long double kReal48Bound = -5000000.0L * kWorkload;

// A chain stops on its bound after |bound| - 1 steps.
constexpr double stepsTo(double bound) {
    return -bound - 1;
}

template <typename Run>
double secondsOf(Run run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kernel and reference each run one whole chain and tell whether it ended on its bound. The
// iteration time is the kernel's alone; the counters are ns_per_step (the kernel's step),
// <name>_ns_per_step (the reference's step) and ratioName, the first over the second.
template <typename Chain, typename Reference>
void compare(benchmark::State& state, Chain kernel, double kernelSteps, Reference reference,
             double referenceSteps, const std::string& name, const std::string& ratioName) {
    double kernelSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        bool counted = false;
        const double seconds = secondsOf([&] { counted = kernel(); });
        referenceSeconds += secondsOf([&] { counted = reference() && counted; });
        kernelSeconds += seconds;
        state.SetIterationTime(seconds);
        if (!counted) state.SkipWithError("a chain did not end on its bound");
    }
    if (state.error_occurred()) return;
    const auto iterations = static_cast<double>(state.iterations());
    const double kernelStep = kernelSeconds * 1e9 / (kernelSteps * iterations);
    const double referenceStep = referenceSeconds * 1e9 / (referenceSteps * iterations);
    state.counters["ns_per_step"] = kernelStep;
    state.counters[name + "_ns_per_step"] = referenceStep;
    state.counters[ratioName] = kernelStep / referenceStep;
}

void BM_IntegerKernel(benchmark::State& state) {
    compare(
        state, [] { return integerKernel(kWorkload).x == kIntegerBound; }, stepsTo(kIntegerBound),
        [] { return integerAssemblyChain(kIntegerBound) == kIntegerBound; }, stepsTo(kIntegerBound),
        "asm", "kernel_per_asm");
}

void BM_DoubleKernel(benchmark::State& state) {
    compare(
        state, [] { return doubleKernel(kWorkload).x == kDoubleBound; }, stepsTo(kDoubleBound),
        [] { return doubleAssemblyChain(kDoubleBound) == kDoubleBound; }, stepsTo(kDoubleBound),
        "asm", "kernel_per_asm");
}

// The 48-bit step against the double kernel's: the same arithmetic, where the 48-bit step adds
// its seven conversions and the double one stores and reloads its counter.
void BM_Real48Kernel(benchmark::State& state) {
    compare(
        state, [] { return real48Kernel(kWorkload).x == kReal48Bound; },
        stepsTo(static_cast<double>(kReal48Bound)),
        [] { return doubleKernel(kWorkload).x == kDoubleBound; }, stepsTo(kDoubleBound), "double",
        "per_double_step");
}

}  // namespace

BENCHMARK(BM_IntegerKernel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleKernel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Real48Kernel)->UseManualTime()->Unit(benchmark::kMillisecond);
