#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "result/Result.h"

// Two results side by side, score by score: B against A. Higher scores are faster.
enum class Verdict { Faster, Slower, NoSignificantDifference, TooFewRuns };

struct ScoreComparison {
    double medianA, medianB;
    double ratio;                  // medianB / medianA; 0 where medianA is 0
    std::optional<double> pValue;  // the U test's, where both sides have enough runs
    Verdict verdict;
};

// The U test needs this many single runs a side before a difference can be significant at
// the 5 % level it is read at.
inline constexpr std::size_t kRunsForVerdict = 5;
inline constexpr double kSignificance = 0.05;

struct Comparison {
    std::array<ScoreComparison, 3> scores;  // in the kernels' order
    std::size_t runsA, runsB;  // the runs compared: those that count (Warnings.h countedRuns)
    std::size_t setAsideA = 0, setAsideB = 0;  // the runs that --clean set aside, left out
};

// Only the runs that count, so that a run --clean set aside for its disturbance weighs nothing;
// each result must hold at least one.
Comparison compareResults(const Result& a, const Result& b);

// Whether B is significantly slower than A by more than `percent` per cent on any score.
bool slowerBeyond(const Comparison& comparison, double percent);
