/*
 * Judges result B against result A one score at a time, giving each score both a ratio of medians
 * and a verdict. The verdict comes from the U test over the single runs, not from the ratio.
 * slowerBeyond then needs both: a Slower verdict and a large enough drop in the medians.
 */
#include "result/Comparison.h"

#include <vector>

#include "result/MannWhitney.h"

namespace {

std::vector<double> scoresOf(const Result& result, std::size_t score) {
    std::vector<double> values;
    for (const SingleRun& run : result.runs)
        values.push_back(static_cast<double>(run.scores[score]));
    return values;
}

}  // namespace

Comparison compareResults(const Result& a, const Result& b) {
    Comparison comparison{{}, a.runs.size(), b.runs.size()};
    const bool testable = a.runs.size() >= kRunsForVerdict && b.runs.size() >= kRunsForVerdict;
    for (std::size_t score = 0; score < comparison.scores.size(); ++score) {
        const std::vector<double> valuesA = scoresOf(a, score), valuesB = scoresOf(b, score);
        ScoreComparison& c = comparison.scores[score];
        c.medianA = median(valuesA);
        c.medianB = median(valuesB);
        c.ratio = c.medianA != 0 ? c.medianB / c.medianA : 0;
        if (!testable) {
            c.verdict = Verdict::TooFewRuns;
            continue;
        }
        // B goes first, so u counts the pairs B wins: with 5 runs a side middle is 12.5, and u is
        // 25 when every B run beats every A run.
        const UTest test = mannWhitneyU(valuesB, valuesA);
        c.pValue = test.pValue;
        const double middle = static_cast<double>(valuesA.size() * valuesB.size()) / 2;
        if (test.pValue >= kSignificance || test.u == middle)
            c.verdict = Verdict::NoSignificantDifference;
        else
            c.verdict = test.u > middle ? Verdict::Faster : Verdict::Slower;
    }
    return comparison;
}

bool slowerBeyond(const Comparison& comparison, double percent) {
    for (const ScoreComparison& c : comparison.scores)
        if (c.verdict == Verdict::Slower && (1 - c.ratio) * 100 > percent) return true;
    return false;
}
