#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "bench/Kernel.h"

// Where a result's runs ran, when the user chose: one run on each CPU in turn (--each-cpu), or
// the kernels on many CPUs at once (--threads). Neither is logged: the results file holds
// single runs.

// In the kernels' order; a kernel that did not finish (the run was interrupted) is empty.
using PartialScores = std::array<std::optional<std::int64_t>, 3>;
using Ratios = std::array<std::optional<double>, 3>;

// One calibrated run pinned to one CPU.
struct CpuRun {
    int cpu = 0;
    std::array<std::int64_t, 3> scores{};
    std::array<double, 3> shareOfBest{};   // each score over the best CPU's
    std::optional<double> cpuTimeShare{};  // the lowest of its kernels' (KernelConditions)
};

// Each score of each CPU's run as a share of the best CPU's score for that kernel.
void setSharesOfBest(std::vector<CpuRun>& runs);

struct ThreadScores {
    int cpu = 0;
    PartialScores scores;
    std::optional<double> cpuTimeShare{};  // the lowest of its finished kernels'
};

// The three kernels on `count` threads at once at the workload factor of the single run that
// came just before, on one of the same CPUs.
struct ThreadsRun {
    int count = 0;
    int k = 0;
    std::vector<ThreadScores> perThread;
    PartialScores sum;  // the all-CPU score of a kernel that every thread finished
    std::array<std::int64_t, 3> single{};
    // The sum over count times the single run's score: 1 when the threads do not slow one
    // another at all.
    Ratios efficiency;
    bool interrupted = false;  // by a signal; then only what finished is here
};

// Fills in the sums and efficiencies from perThread, single and count.
void summarizeThreads(ThreadsRun& run);
