/*
 * Regroups the counted runs' scores by kernel, so that each kernel is summarized on its own.
 */
#include "result/Result.h"

#include <stdexcept>

RunsSummary summarizeRuns(const Result& result) {
    std::array<std::vector<std::int64_t>, 3> scores;
    std::vector<double> seconds;
    for (const SingleRun& run : result.runs) {
        // An empty counted does not equal false, so such a run stays in.
        if (run.counted == false) continue;
        for (std::size_t i = 0; i < scores.size(); ++i) scores[i].push_back(run.scores[i]);
        seconds.push_back(run.elapsedSeconds);
    }
    // Stops here before summarize and median get empty lists.
    if (seconds.empty()) throw std::logic_error("summarizeRuns: no run counts");
    return {{summarize(scores[0]), summarize(scores[1]), summarize(scores[2])}, median(seconds)};
}
