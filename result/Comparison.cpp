/*
 * Compares two results by their medians and a rank test. compareResults filters each side's runs
 * once, then gives each score its medians, ratio and verdict. slowerBeyond works on that finished
 * comparison, needing both a verdict and a large enough drop in the ratio.
 */
#include "result/Comparison.h"

#include <vector>

#include "result/MannWhitney.h"
#include "result/Warnings.h"

namespace {

std::vector<double> scoresOf(const std::vector<SingleRun>& runs, std::size_t score) {
    std::vector<double> values;
    for (const SingleRun& run : runs) values.push_back(static_cast<double>(run.scores[score]));
    return values;
}

}  // namespace

Comparison compareResults(const Result& a, const Result& b) {
    const std::vector<SingleRun> runsA = countedRuns(a), runsB = countedRuns(b);
    Comparison comparison{
        {}, runsA.size(), runsB.size(), a.runs.size() - runsA.size(), b.runs.size() - runsB.size()};
    const bool testable = runsA.size() >= kRunsForVerdict && runsB.size() >= kRunsForVerdict;
    for (std::size_t score = 0; score < comparison.scores.size(); ++score) {
        const std::vector<double> valuesA = scoresOf(runsA, score),
                                  valuesB = scoresOf(runsB, score);
        ScoreComparison& c = comparison.scores[score];
        c.medianA = median(valuesA);
        c.medianB = median(valuesB);
        c.ratio = c.medianA != 0 ? c.medianB / c.medianA : 0;
        // The medians and ratio are already filled in; only pValue stays empty.
        if (!testable) {
            c.verdict = Verdict::TooFewRuns;
            continue;
        }
        // B goes first, so u counts the pairs B wins: with five runs a side, 25 if it wins them
        // all, against a middle of 12.5.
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
    // A ratio of 0.75 is a drop of 25, beyond a limit of 20 but not of 25.
    for (const ScoreComparison& c : comparison.scores)
        if (c.verdict == Verdict::Slower && (1 - c.ratio) * 100 > percent) return true;
    return false;
}
