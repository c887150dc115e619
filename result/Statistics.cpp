#include "Statistics.h"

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

ScoreSummary summarize(std::span<const std::int64_t> values) {
    const std::vector<double> asDouble(values.begin(), values.end());
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    ScoreSummary summary{median(asDouble), *lowest, *highest, std::nullopt};

    const double count = static_cast<double>(asDouble.size());
    const double mean = std::accumulate(asDouble.begin(), asDouble.end(), 0.0) / count;
    if (asDouble.size() < 2 || mean == 0) return summary;
    double squares = 0;
    for (const double value : asDouble) squares += (value - mean) * (value - mean);
    summary.variation = std::sqrt(squares / (count - 1)) / std::abs(mean);
    return summary;
}
