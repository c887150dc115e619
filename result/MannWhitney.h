#pragma once

#include <cstddef>
#include <span>

// The two-sided Mann–Whitney U test: whether the values of one sample tend to be larger or
// smaller than those of another, without assuming how either is distributed. Equal values
// share the mean of their ranks.
struct UTest {
    double u;       // pairs (a, b) with a > b, an equal pair counting one half
    double pValue;  // two-sided
    bool exact;     // from the whole distribution of the ranks rather than the normal curve
};

// Up to kExactLimit values a side the p-value is exact: every way of dealing the pooled ranks
// to the two samples is counted (by their sums, so the count stays small), and the p-value is
// twice the smaller tail, at most 1. Beyond it, the normal approximation with the variance
// corrected for ties and a continuity correction of one half. Both samples must be non-empty.
inline constexpr std::size_t kExactLimit = 20;
UTest mannWhitneyU(std::span<const double> a, std::span<const double> b);
