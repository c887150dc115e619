/*
 * Derives the relative figures of CPU and thread runs from their raw scores, kernel by kernel, in
 * place.
 */
#include "result/Placement.h"

#include <algorithm>

void setSharesOfBest(std::vector<CpuRun>& runs) {
    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        std::int64_t best = 0;
        for (const CpuRun& run : runs) best = std::max(best, run.scores[i]);
        for (CpuRun& run : runs)
            run.shareOfBest[i] =
                best > 0 ? static_cast<double>(run.scores[i]) / static_cast<double>(best) : 0.0;
    }
}

void summarizeThreads(ThreadsRun& run) {
    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        // Cleared first, so a kernel that some thread did not finish ends up empty even when the
        // run was summarized before.
        run.sum[i].reset();
        run.efficiency[i].reset();
        std::int64_t sum = 0;
        bool all = !run.perThread.empty();
        for (const ThreadScores& thread : run.perThread) {
            if (!thread.scores[i])
                all = false;
            else
                sum += *thread.scores[i];
        }
        if (!all) continue;
        run.sum[i] = sum;
        // Four threads summing 3000 against a single score of 1000 give 3000 / 4000 = 0.75.
        if (run.single[i] > 0 && run.count > 0)
            run.efficiency[i] = static_cast<double>(sum) / (static_cast<double>(run.count) *
                                                            static_cast<double>(run.single[i]));
    }
}
