/*
 * Gathers the scores of the runs by kernel and reduces them, with the durations, to the figures
 * that the reports print.
 */
#include "Report.h"

RunsSummary summarizeRuns(const Report& report) {
    std::array<std::vector<std::int64_t>, 3> scores;
    std::vector<double> seconds;
    for (const RunResult& run : report.runs) {
        for (std::size_t i = 0; i < scores.size(); ++i) scores[i].push_back(run.scores[i]);
        seconds.push_back(static_cast<double>(run.seconds));
    }
    return {{summarize(scores[0]), summarize(scores[1]), summarize(scores[2])}, median(seconds)};
}
