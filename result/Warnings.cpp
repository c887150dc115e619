/*
 * Reduces the measured conditions of a run to warning identifiers and sorts a result's runs into
 * counted and set aside. Helpers condense the per-kernel readings into one extreme figure, left
 * empty when no kernel has the readings it needs. The checks in namespace warning compare such a
 * figure with its threshold, and an empty one raises no warning. warningsFor runs the checks
 * through kWarningKinds, and distortingWarnings and setAsideRuns walk the same table, so its order
 * carries through to their output.
 */
#include "result/Warnings.h"

#include <algorithm>
#include <cmath>
#include <functional>

int logicalOrOne(const Cpu& cpu) {
    return cpu.logical.value_or(1);
}

bool cpuBusy(const Cpu& cpu, const Conditions& c) {
    const int logical = logicalOrOne(cpu);
    // The two limits differ at equality: with 8 logical CPUs, 8 other runnable tasks warn, while a
    // load average of 8.0 does not and 8.1 does.
    return (c.runnableOthers && *c.runnableOthers >= logical) ||
           (c.loadAverage && *c.loadAverage > logical);
}

std::optional<FrequencyRange> kernelFrequencies(const Conditions& c) {
    std::optional<FrequencyRange> range;
    for (const KernelConditions& k : c.kernels) {
        if (!k.mhz) continue;
        // The first known frequency seeds both ends, so a single reading gives a range of zero
        // width, which frequencyLow cannot flag.
        if (!range) range = FrequencyRange{*k.mhz, *k.mhz};
        range->lowest = std::min(range->lowest, *k.mhz);
        range->highest = std::max(range->highest, *k.mhz);
    }
    return range;
}

std::optional<double> largestScalingChange(const Conditions& c) {
    std::optional<double> largest;
    for (const KernelConditions& k : c.kernels) {
        // A start of zero cannot be a divisor, so such a kernel is passed over like one without
        // readings.
        if (!k.scalingMhzStart || !k.scalingMhzEnd || *k.scalingMhzStart <= 0) continue;
        // Rises and drops weigh the same: 3000 to 2800 MHz gives 200 / 3000, about 0.067, which is
        // over the 0.05 tolerance.
        const double change = std::abs(*k.scalingMhzEnd - *k.scalingMhzStart) / *k.scalingMhzStart;
        largest = std::max(largest.value_or(0.0), change);
    }
    return largest;
}

namespace {

// A kernel's figure over its wall time; empty without either.
std::optional<double> overWall(const std::optional<double>& ms, const KernelConditions& k) {
    if (!ms || !k.wallMs || *k.wallMs <= 0) return std::nullopt;
    return *ms / *k.wallMs;
}

// The lowest or highest of a figure over the kernels that have it.
template <typename Figure, typename Better>
std::optional<double> worstOf(const Conditions& c, Figure figure, Better better) {
    // Empty until a kernel has the figure, so no starting value can pass for a measurement.
    std::optional<double> worst;
    for (const KernelConditions& k : c.kernels)
        if (const std::optional<double> value = figure(k);
            value && (!worst || better(*value, *worst)))
            worst = value;
    return worst;
}

}  // namespace

std::optional<double> lowestCpuTimeShare(const Conditions& c) {
    return worstOf(
        c, [](const KernelConditions& k) { return k.cpuTimeShare; }, std::less<>());
}

std::optional<double> lowestShareWithoutSteal(const Conditions& c) {
    return worstOf(
        c,
        [](const KernelConditions& k) -> std::optional<double> {
            if (!k.cpuTimeShare) return std::nullopt;
            // Unknown steal adds nothing. A share of 0.95 with 40 ms stolen in 1000 ms becomes
            // 0.99, which clears the 0.98 minimum, so the loss is left to cpuStolen to report.
            return *k.cpuTimeShare + overWall(k.stealMs, k).value_or(0);
        },
        std::less<>());
}

std::optional<double> largestRunDelayShare(const Conditions& c) {
    return worstOf(
        c, [](const KernelConditions& k) { return overWall(k.runDelayMs, k); }, std::greater<>());
}

std::optional<Steal> largestSteal(const Conditions& c) {
    std::optional<Steal> largest;
    for (const KernelConditions& k : c.kernels) {
        const std::optional<double> share = overWall(k.stealMs, k);
        // The minimum is tested before the shares are compared, so 10 ms of 100 ms (0.10) cannot
        // hide another kernel's 30 ms of 1000 ms (0.03). A share exists only where stealMs does,
        // which makes the dereference valid.
        if (share && *k.stealMs >= kStealMinimumMs && (!largest || *share > largest->share))
            largest = Steal{*k.stealMs, *share};
    }
    return largest;
}

std::optional<double> largestContention(const Conditions& c) {
    return worstOf(
        c,
        [](const KernelConditions& k) -> std::optional<double> {
            // One probe is enough; with neither, the empty contentionAfter is returned.
            if (!k.contentionBefore || !k.contentionAfter)
                return k.contentionBefore ? k.contentionBefore : k.contentionAfter;
            return std::max(*k.contentionBefore, *k.contentionAfter);
        },
        std::greater<>());
}

namespace warning {

bool cpuShared(const Cpu&, const Conditions& c) {
    const auto share = lowestShareWithoutSteal(c), delay = largestRunDelayShare(c);
    // Either sign suffices, and the two may come from different kernels.
    return (share && *share < kCpuShareMinimum) || (delay && *delay > kRunDelayShareMaximum);
}

bool cpuStolen(const Cpu&, const Conditions& c) {
    const auto steal = largestSteal(c);
    return steal && steal->share > kStealShareMaximum;
}

bool coreContended(const Cpu&, const Conditions& c) {
    const auto contention = largestContention(c);
    return contention && *contention > 1 + kContentionTolerance;
}

bool governor(const Cpu& cpu, const Conditions&) {
    return cpu.governor && *cpu.governor != "performance";
}

bool frequencyLow(const Cpu&, const Conditions& c) {
    const auto range = kernelFrequencies(c);
    // Measured against the fastest kernel: with a highest of 4000 MHz, a lowest under 3800 warns.
    return range && range->lowest < (1 - kFrequencyTolerance) * range->highest;
}

bool frequencyChanged(const Cpu&, const Conditions& c) {
    const auto change = largestScalingChange(c);
    return change && *change > kFrequencyTolerance;
}

bool throttled(const Cpu&, const Conditions& c) {
    return std::any_of(c.kernels.begin(), c.kernels.end(), [](const KernelConditions& k) {
        return k.throttleCore.value_or(0) > 0 || k.throttlePackage.value_or(0) > 0;
    });
}

bool migrated(const Cpu&, const Conditions& c) {
    return std::any_of(c.kernels.begin(), c.kernels.end(), [](const KernelConditions& k) {
        // The counter catches a kernel that moved and came back to its first CPU, which comparing
        // start and end would miss.
        return k.migrations.value_or(0) > 0 || (k.cpuStart && k.cpuEnd && *k.cpuStart != *k.cpuEnd);
    });
}

bool battery(const Cpu&, const Conditions& c) {
    return c.power == "battery";
}

bool virtualMachine(const Cpu&, const Conditions& c) {
    return c.virtualization.has_value();
}

bool priorityNotRaised(const Cpu&, const Conditions& c) {
    // A larger nice value means a lower priority, so anything above -20, including the usual 0,
    // warns.
    return (c.scheduling.policy && *c.scheduling.policy != kWantedPolicy) ||
           (c.scheduling.nice && *c.scheduling.nice > kWantedNice);
}

}  // namespace warning

std::vector<std::string> warningsFor(const Cpu& cpu, const Conditions& c) {
    std::vector<std::string> found;
    // The null test is needed because kWarmUp has no check for a single run.
    for (const WarningKind& kind : kWarningKinds)
        if (kind.found && kind.found(cpu, c)) found.push_back(kind.id);
    return found;
}

std::vector<std::string> distortingWarnings(const std::vector<std::string>& ids) {
    std::vector<std::string> found;
    // Looping over the table rather than over ids gives table order, lists a repeated identifier
    // once and drops unknown ones.
    for (const WarningKind& kind : kWarningKinds)
        if (kind.distorts && std::find(ids.begin(), ids.end(), kind.id) != ids.end())
            found.emplace_back(kind.id);
    return found;
}

bool countsInSummary(const SingleRun& run) {
    return run.counted.value_or(true);
}

std::vector<SingleRun> countedRuns(const Result& result) {
    std::vector<SingleRun> counted;
    for (const SingleRun& run : result.runs)
        if (countsInSummary(run)) counted.push_back(run);
    return counted;
}

std::optional<SetAsideRuns> setAsideRuns(const Result& result) {
    // Empty here differs from a count of zero, which means that --clean was asked for and no run
    // was set aside.
    if (!result.cleanWanted) return std::nullopt;
    SetAsideRuns aside;
    for (const WarningKind& kind : kWarningKinds) {
        if (!kind.distorts) continue;
        std::size_t carried = 0;
        for (const SingleRun& run : result.runs)
            if (!countsInSummary(run) &&
                std::find(run.warnings.begin(), run.warnings.end(), kind.id) != run.warnings.end())
                ++carried;
        // A run carrying two distorting warnings adds to both reasons, so their numbers can sum to
        // more than count.
        if (carried > 0) aside.reasons.emplace_back(kind.id, carried);
    }
    for (const SingleRun& run : result.runs) aside.count += countsInSummary(run) ? 0 : 1;
    return aside;
}

// New identifiers go to the end, so the order is that of first appearance, not of the table:
// throttled merged with cpu_busy, throttled gives throttled, cpu_busy.
void mergeWarnings(std::vector<std::string>& all, const std::vector<std::string>& run) {
    for (const std::string& id : run)
        if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
}

bool firstRunSlow(const std::vector<SingleRun>& runs) {
    for (std::size_t i = 0; i < kKernelNames.size(); ++i) {
        // Each kernel's scores form their own series across the runs, and one slow series is
        // enough. For 960, 1000, 1010 the others' median is 1005, and the first lies about 4.5 %
        // below it.
        std::vector<std::int64_t> scores;
        for (const SingleRun& run : runs) scores.push_back(run.scores[i]);
        if (firstIsSlow(scores)) return true;
    }
    return false;
}
