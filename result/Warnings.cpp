#include "result/Warnings.h"

#include <algorithm>
#include <cmath>

int logicalOrOne(const Cpu& cpu) {
    return cpu.logical.value_or(1);
}

bool cpuBusy(const Cpu& cpu, const Conditions& c) {
    const int logical = logicalOrOne(cpu);
    return (c.runnableOthers && *c.runnableOthers >= logical) ||
           (c.loadAverage && *c.loadAverage > logical);
}

std::optional<FrequencyRange> kernelFrequencies(const Conditions& c) {
    std::optional<FrequencyRange> range;
    for (const KernelConditions& k : c.kernels) {
        if (!k.mhz) continue;
        if (!range) range = FrequencyRange{*k.mhz, *k.mhz};
        range->lowest = std::min(range->lowest, *k.mhz);
        range->highest = std::max(range->highest, *k.mhz);
    }
    return range;
}

std::optional<double> largestScalingChange(const Conditions& c) {
    std::optional<double> largest;
    for (const KernelConditions& k : c.kernels) {
        if (!k.scalingMhzStart || !k.scalingMhzEnd || *k.scalingMhzStart <= 0) continue;
        const double change = std::abs(*k.scalingMhzEnd - *k.scalingMhzStart) / *k.scalingMhzStart;
        largest = std::max(largest.value_or(0.0), change);
    }
    return largest;
}

std::vector<std::string> warningsFor(const Cpu& cpu, const Conditions& c) {
    std::vector<std::string> found;
    if (cpuBusy(cpu, c)) found.push_back(warning::kCpuBusy);
    if (cpu.governor && *cpu.governor != "performance") found.push_back(warning::kGovernor);
    if (const auto range = kernelFrequencies(c);
        range && range->lowest < (1 - kFrequencyTolerance) * range->highest)
        found.push_back(warning::kFrequencyLow);
    if (const auto change = largestScalingChange(c); change && *change > kFrequencyTolerance)
        found.push_back(warning::kFrequencyChanged);
    const auto any = [&](auto predicate) {
        return std::any_of(c.kernels.begin(), c.kernels.end(), predicate);
    };
    if (any([](const KernelConditions& k) {
            return k.throttleCore.value_or(0) > 0 || k.throttlePackage.value_or(0) > 0;
        }))
        found.push_back(warning::kThrottled);
    if (any([](const KernelConditions& k) {
            return k.migrations.value_or(0) > 0 ||
                   (k.cpuStart && k.cpuEnd && *k.cpuStart != *k.cpuEnd);
        }))
        found.push_back(warning::kMigrated);
    if (c.power == "battery") found.push_back(warning::kBattery);
    if (c.virtualization) found.push_back(warning::kVirtualMachine);
    if ((c.scheduling.policy && *c.scheduling.policy != kWantedPolicy) ||
        (c.scheduling.nice && *c.scheduling.nice > kWantedNice))
        found.push_back(warning::kPriorityNotRaised);
    return found;
}

void mergeWarnings(std::vector<std::string>& all, const std::vector<std::string>& run) {
    for (const std::string& id : run)
        if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
}

bool firstRunSlow(const std::vector<SingleRun>& runs) {
    for (std::size_t i = 0; i < kKernelNames.size(); ++i) {
        std::vector<std::int64_t> scores;
        for (const SingleRun& run : runs) scores.push_back(run.scores[i]);
        if (firstIsSlow(scores)) return true;
    }
    return false;
}
