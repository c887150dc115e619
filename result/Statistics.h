#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

// How the scores of repeated runs spread.
struct ScoreSummary {
    double median;  // of an even count, the mean of the two middle values
    std::int64_t minimum, maximum;
    // The sample standard deviation over the mean; none for a single value, where the spread is
    // unknown, or for a mean of zero.
    std::optional<double> variation;
    // The distribution-free 95 % confidence interval of the median, from order statistics
    // (medianInterval95); none below six values.
    std::optional<std::pair<std::int64_t, std::int64_t>> confidence95;
};

// values must not be empty.
ScoreSummary summarize(std::span<const std::int64_t> values);

// values must not be empty.
double median(std::span<const double> values);

// The 1-based ranks j and n + 1 - j of the order statistics that bound the median of n values
// with at least 95 % confidence, whatever their distribution: j is the largest rank for which
// the chance of fewer than j of n values falling below the true median, binomial(n, 1/2), is at
// most 2.5 %. None for n below 6, where even the smallest and largest value cover less (for
// n = 5, 1 - 2 / 2^5 = 93.75 %).
std::optional<std::pair<std::size_t, std::size_t>> medianIntervalRanks95(std::size_t n);

// Whether a median is a whole score rather than halfway between two, and one that a 64-bit
// integer holds, so that it may be converted to one: the median of scores near 2^63 is 2^63 as
// a double, one past the largest int64, and converting that is undefined.
inline bool isWhole(double median) {
    return median >= -0x1p63 && median < 0x1p63 && median == std::trunc(median);
}

// How far the first of several scores lies below the median of the others, as a share of that
// median (negative when above); none for fewer than two scores or a median of zero.
std::optional<double> firstShortfall(std::span<const std::int64_t> scores);

// Whether the first of several scores is more than 3 % below the median of the others: the
// first run of a series was slowed by what comes only once (caches, page faults, a CPU
// clocking up), and its score tells less about the machine than the rest.
bool firstIsSlow(std::span<const std::int64_t> scores);
