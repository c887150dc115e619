#pragma once

#include <cstdint>
#include <optional>
#include <span>

// How the scores of repeated runs spread.
struct ScoreSummary {
    double median;  // of an even count, the mean of the two middle values
    std::int64_t minimum, maximum;
    // The sample standard deviation over the mean; none for a single value, where the spread is
    // unknown, or for a mean of zero.
    std::optional<double> variation;
};

// values must not be empty.
ScoreSummary summarize(std::span<const std::int64_t> values);

// values must not be empty.
double median(std::span<const double> values);

// Whether a median is a whole score rather than halfway between two.
inline bool isWhole(double median) {
    return median == static_cast<double>(static_cast<std::int64_t>(median));
}
