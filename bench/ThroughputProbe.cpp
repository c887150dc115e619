#include "bench/ThroughputProbe.h"

#include <algorithm>

// The loop must stay twelve single-cycle additions on twelve registers, one step at a time: an
// empty asm that claims to change every sum keeps the compiler from folding a sum into one
// multiplication, from vectorising the twelve into a few vector additions and from unrolling
// (its build takes -O2 -fno-tree-vectorize -fno-unroll-loops, as the kernels' does). The
// additions do not depend on one another, so the loop measures how many the core completes a tick,
// which is what a second thread on the same core takes away.
//
// Its size: the shortest kernel of an accepted run, the 48-bit one at k = 2, lasts 300 to 400 ms
// on these machines, and the probe runs twice around each kernel; everything read around a
// kernel may cost 0.5 % of that, 1.5 ms. A loop of 65,536 steps lasts 60 to 80 µs at the
// counter's 2.4 GHz, long enough that rdtscp's own cost vanishes, short enough that an
// interrupt seldom hits it. On a virtual machine the core's speed changes in steps that last a
// millisecond or more, and right after the integer or the double kernel it often runs 6 to 40 %
// slow for up to about 3.5 ms, coming back step by step, while the kernel itself ran at full
// speed (its score the same as in the runs without): a probe loops until one loop comes within
// kNearFastest of the fastest ever timed, at most kProbeLoops times, which outlasts that. A
// core that is free ends after a loop or two (0.1 ms), so that both probes of a kernel stay
// within 0.1 % of the shortest kernel (probe_benchmark); only a core still slow after all 48,
// about 4 ms, is taken for a contended one, and only then do the probes cost more.
namespace {

constexpr std::uint32_t kProbeIterations = 65536;
constexpr int kProbeLoops = 48;
constexpr double kNearFastest = 1.03;

#if defined(__x86_64__)

// rdtscp waits for every earlier instruction to finish; the lfence after the first reading
// keeps the loop from starting before it.
inline std::uint64_t ticksAt(std::uint32_t& cpu) {
    std::uint32_t low = 0, high = 0;
    asm volatile("rdtscp" : "=a"(low), "=d"(high), "=c"(cpu));
    return (std::uint64_t{high} << 32) | low;
}

inline void fence() {
    asm volatile("lfence" ::: "memory");
}

#endif

}  // namespace

std::optional<double> timeAdditions(std::uint32_t iterations) {
#if defined(__x86_64__)
    if (iterations == 0) return std::nullopt;
    std::uint64_t a0 = 0, a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5;
    std::uint64_t a6 = 6, a7 = 7, a8 = 8, a9 = 9, a10 = 10, a11 = 11;
    std::uint32_t cpuStart = 0, cpuEnd = 0;
    const std::uint64_t start = ticksAt(cpuStart);
    fence();
#pragma GCC unroll 1
    for (std::uint32_t i = iterations; i != 0; --i) {
        a0 += 1, a1 += 1, a2 += 1, a3 += 1, a4 += 1, a5 += 1;
        a6 += 1, a7 += 1, a8 += 1, a9 += 1, a10 += 1, a11 += 1;
        asm volatile(""
                     : "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3), "+r"(a4), "+r"(a5), "+r"(a6),
                       "+r"(a7), "+r"(a8), "+r"(a9), "+r"(a10), "+r"(a11));
    }
    const std::uint64_t end = ticksAt(cpuEnd);
    // The sums are used, or the loop would be dead code.
    asm volatile("" ::"r"(a0 ^ a1 ^ a2 ^ a3 ^ a4 ^ a5 ^ a6 ^ a7 ^ a8 ^ a9 ^ a10 ^ a11));
    if (cpuStart != cpuEnd || end <= start) return std::nullopt;
    return static_cast<double>(end - start) / iterations;
#else
    (void)iterations;
    return std::nullopt;
#endif
}

std::optional<double> TscThroughputProbe::ticksPerIteration() {
    std::optional<double> best;
    for (int loop = 0; loop < kProbeLoops; ++loop) {
        const auto ticks = timeAdditions(kProbeIterations);
        if (!ticks) continue;
        best = std::min(best.value_or(*ticks), *ticks);
        fastest_ = std::min(fastest_.value_or(*ticks), *ticks);
        if (*best <= *fastest_ * kNearFastest) break;
    }
    return best;
}
