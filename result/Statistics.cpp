/*
 * Reduces a series of scores to a median, range, relative spread and confidence interval, and
 * compares its first score with the rest. No state is kept, and sorting happens on copies, so the
 * caller's order survives; firstShortfall and firstIsSlow depend on it, taking the first element
 * as the first run. summarize draws on median and medianIntervalRanks95.
 */
#include "result/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

double median(std::span<const double> values) {
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<std::pair<std::size_t, std::size_t>> medianIntervalRanks95(std::size_t n) {
    if (n < 6) return std::nullopt;
    // The binomial probabilities in logarithms, since 2^-n underflows long before n gets large.
    const double count = static_cast<double>(n);
    const double logHalfPower = -count * std::log(2.0);
    double below = 0;  // P(X < j)
    std::size_t j = 0;
    for (;;) {
        const double i = static_cast<double>(j);
        const double logP =
            std::lgamma(count + 1) - std::lgamma(i + 1) - std::lgamma(count - i + 1) + logHalfPower;
        // Stops before the tail would pass 2.5 %. For n = 6, 1/64 fits but adding 6/64 does not,
        // so j = 1 and the ranks are 1 and 6.
        if (below + std::exp(logP) > 0.025) break;
        below += std::exp(logP);
        ++j;
    }
    return std::pair{j, n + 1 - j};
}

ScoreSummary summarize(std::span<const std::int64_t> values) {
    const std::vector<double> asDouble(values.begin(), values.end());
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    ScoreSummary summary{median(asDouble), *lowest, *highest, std::nullopt, std::nullopt};
    if (const auto ranks = medianIntervalRanks95(values.size())) {
        std::vector<std::int64_t> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end());
        // Ranks count from 1, indexes from 0: six values give sorted[0] and sorted[5].
        summary.confidence95 = std::pair{sorted[ranks->first - 1], sorted[ranks->second - 1]};
    }

    const double count = static_cast<double>(asDouble.size());
    const double mean = std::accumulate(asDouble.begin(), asDouble.end(), 0.0) / count;
    // Returning here keeps the interval already set and avoids dividing by count - 1 = 0 or by a
    // zero mean.
    if (asDouble.size() < 2 || mean == 0) return summary;
    double squares = 0;
    for (const double value : asDouble) squares += (value - mean) * (value - mean);
    summary.variation = std::sqrt(squares / (count - 1)) / std::abs(mean);
    return summary;
}

std::optional<double> firstShortfall(std::span<const std::int64_t> scores) {
    if (scores.size() < 2) return std::nullopt;
    const std::vector<double> others(scores.begin() + 1, scores.end());
    const double middle = median(others);
    if (middle == 0) return std::nullopt;
    return 1 - static_cast<double>(scores.front()) / middle;
}

bool firstIsSlow(std::span<const std::int64_t> scores) {
    if (scores.size() < 2) return false;
    const std::vector<double> others(scores.begin() + 1, scores.end());
    // Multiplying instead of dividing needs no check for a zero median. With others 100 and 102
    // the limit is 97.97, so 97 is slow and 98 is not.
    return static_cast<double>(scores.front()) < 0.97 * median(others);
}
