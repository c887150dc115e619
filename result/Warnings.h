#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result/Result.h"

// The conditions that can distort a run's scores, by the identifiers a result lists them under,
// and the thresholds that decide them.
namespace warning {
inline constexpr const char* kCpuBusy = "cpu_busy";              // other tasks left no CPU free
inline constexpr const char* kCpuShared = "cpu_shared";          // a kernel shared its own CPU
inline constexpr const char* kCpuStolen = "cpu_stolen";          // the hypervisor took the CPU away
inline constexpr const char* kCoreContended = "core_contended";  // the core ran slow beside it
inline constexpr const char* kGovernor = "governor";  // a governor other than "performance"
inline constexpr const char* kFrequencyLow = "frequency_low";          // one kernel clocked lower
inline constexpr const char* kFrequencyChanged = "frequency_changed";  // cpufreq moved meanwhile
inline constexpr const char* kThrottled = "throttled";                 // thermal throttling
inline constexpr const char* kMigrated = "migrated";  // a kernel moved between CPUs
inline constexpr const char* kBattery = "battery";
inline constexpr const char* kVirtualMachine = "virtual_machine";
inline constexpr const char* kPriorityNotRaised = "priority_not_raised";
inline constexpr const char* kWarmUp = "warm_up";  // the first of the runs was slower
}  // namespace warning

// The first run may lie this share below the median of the others.
inline constexpr double kWarmUpTolerance = 0.03;

// A kernel's effective frequency may lie this share below the fastest kernel's, and cpufreq's
// current frequency may move by this share of its value across a kernel.
inline constexpr double kFrequencyTolerance = 0.05;
// A kernel shares its CPU when it got less than this share of its wall time, steal left out,
// or waited runnable for more than the second share of it.
inline constexpr double kCpuShareMinimum = 0.98;
inline constexpr double kRunDelayShareMaximum = 0.01;
// Steal counts from two of the kernel's clock ticks (USER_HZ, 100 a second wherever Linux runs
// this program) and above this share of the kernel's wall time.
inline constexpr double kStealMinimumMs = 20;
inline constexpr double kStealShareMaximum = 0.01;
// A probe next to a kernel may lie this share above the best probe.
inline constexpr double kContentionTolerance = 0.10;

// The priority a run asks for.
inline constexpr const char* kWantedPolicy = "SCHED_OTHER";
inline constexpr int kWantedNice = -20;

// Other runnable tasks leave no CPU free when there are at least as many as the logical CPUs
// (the run needs one of them), or when the load average exceeds the CPUs' count. Without a
// count of the CPUs, one is assumed.
int logicalOrOne(const Cpu& cpu);
bool cpuBusy(const Cpu& cpu, const Conditions& conditions);

// The lowest and highest effective frequencies of the kernels that have one.
struct FrequencyRange {
    double lowest, highest;
};
std::optional<FrequencyRange> kernelFrequencies(const Conditions& conditions);
// cpufreq's largest relative change across one kernel.
std::optional<double> largestScalingChange(const Conditions& conditions);

// The worst of the kernels by what they got of their own CPU, each over the kernels that report
// what it needs; a result's lines and tables show these figures.
// The lowest share of its wall time that a kernel got of its CPU, as measured.
std::optional<double> lowestCpuTimeShare(const Conditions& conditions);
// The same with the hypervisor's steal given back: what the machine's own other tasks took.
std::optional<double> lowestShareWithoutSteal(const Conditions& conditions);
// The largest share of its wall time that a kernel waited runnable for its CPU.
std::optional<double> largestRunDelayShare(const Conditions& conditions);
// The kernel with the largest share of steal among those with at least kStealMinimumMs of it:
// a tick or two of steal is the clock's resolution, not the hypervisor's doing.
struct Steal {
    double ms, share;
};
std::optional<Steal> largestSteal(const Conditions& conditions);
// The largest of the probes next to the kernels, each over the best probe.
std::optional<double> largestContention(const Conditions& conditions);

// Whether one run's conditions call for a warning, each by its thresholds above.
using WarningCheck = bool (*)(const Cpu& cpu, const Conditions& conditions);
namespace warning {
bool cpuShared(const Cpu& cpu, const Conditions& conditions);
bool cpuStolen(const Cpu& cpu, const Conditions& conditions);
bool coreContended(const Cpu& cpu, const Conditions& conditions);
bool governor(const Cpu& cpu, const Conditions& conditions);
bool frequencyLow(const Cpu& cpu, const Conditions& conditions);
bool frequencyChanged(const Cpu& cpu, const Conditions& conditions);
bool throttled(const Cpu& cpu, const Conditions& conditions);
bool migrated(const Cpu& cpu, const Conditions& conditions);
bool battery(const Cpu& cpu, const Conditions& conditions);
bool virtualMachine(const Cpu& cpu, const Conditions& conditions);
bool priorityNotRaised(const Cpu& cpu, const Conditions& conditions);
}  // namespace warning

struct WarningKind {
    const char* id;
    WarningCheck found;  // none for a warning of the whole result rather than of one run
    // Whether the run itself was disturbed: something else took its CPU or core, or its clock
    // ran low or moved. Such a run's scores tell of the disturbance as much as of the machine,
    // so compare points at it and --clean sets the run aside. The set-up's warnings (the
    // governor, a virtual machine, a battery, the priority) hold alike for every run of it.
    bool distorts = false;
};

// Every warning, in the order that a result lists them and every list of them follows: a
// result's lines, the fleet's legend. Each has its name and line in the table of
// cli/formats/WarningLines.cpp, which the compiler holds to this one, row by row.
inline constexpr WarningKind kWarningKinds[] = {
    {warning::kCpuBusy, cpuBusy, true},
    {warning::kCpuShared, warning::cpuShared, true},
    {warning::kCpuStolen, warning::cpuStolen, true},
    {warning::kCoreContended, warning::coreContended, true},
    {warning::kGovernor, warning::governor},
    {warning::kFrequencyLow, warning::frequencyLow, true},
    {warning::kFrequencyChanged, warning::frequencyChanged, true},
    {warning::kThrottled, warning::throttled, true},
    {warning::kMigrated, warning::migrated, true},
    {warning::kBattery, warning::battery},
    {warning::kVirtualMachine, warning::virtualMachine},
    {warning::kPriorityNotRaised, warning::priorityNotRaised},
    {warning::kWarmUp, nullptr},  // firstRunSlow
};

// Those of the identifiers whose warning says that the run was disturbed (distorts above), in
// the order of kWarningKinds.
std::vector<std::string> distortingWarnings(const std::vector<std::string>& ids);

// The runs that the summary of a result counts: every run, but those that --clean set aside.
bool countsInSummary(const SingleRun& run);
std::vector<SingleRun> countedRuns(const Result& result);

// The runs that --clean set aside and why: how many of each distorting warning they carried, in
// the order of kWarningKinds and only those found. Empty for a result without --clean.
struct SetAsideRuns {
    std::size_t count = 0;
    std::vector<std::pair<std::string, std::size_t>> reasons;
};
std::optional<SetAsideRuns> setAsideRuns(const Result& result);

// The identifiers that apply to one run, in the order of kWarningKinds.
std::vector<std::string> warningsFor(const Cpu& cpu, const Conditions& conditions);

// Adds each of a run's warnings to the whole result's list unless it is there already.
void mergeWarnings(std::vector<std::string>& all, const std::vector<std::string>& run);

// Whether the first of several runs is slower than the others in any of its scores
// (firstIsSlow): a warning of the whole result, not of one run.
bool firstRunSlow(const std::vector<SingleRun>& runs);
