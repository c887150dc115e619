#include "result/MannWhitney.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

struct Ranked {
    std::vector<std::int64_t> doubledRanks;  // twice each mid-rank, a whole number, pooled order
    std::int64_t doubledSumA = 0;            // of the first sample's values
    double tieTerm = 0;                      // the sum of t^3 - t over groups of t equal values
};

Ranked rank(std::span<const double> a, std::span<const double> b) {
    struct Value {
        double value;
        bool fromA;
    };
    std::vector<Value> pooled;
    for (double v : a) pooled.push_back({v, true});
    for (double v : b) pooled.push_back({v, false});
    std::sort(pooled.begin(), pooled.end(),
              [](const Value& x, const Value& y) { return x.value < y.value; });

    Ranked ranked;
    for (std::size_t first = 0; first < pooled.size();) {
        std::size_t end = first;
        while (end < pooled.size() && pooled[end].value == pooled[first].value) ++end;
        // Ranks first + 1 .. end share their mean; twice it is first + 1 + end.
        const auto doubled = static_cast<std::int64_t>(first + 1 + end);
        const auto t = static_cast<double>(end - first);
        ranked.tieTerm += t * t * t - t;
        for (std::size_t i = first; i < end; ++i) {
            ranked.doubledRanks.push_back(doubled);
            if (pooled[i].fromA) ranked.doubledSumA += doubled;
        }
        first = end;
    }
    return ranked;
}

// The number of ways to deal n1 of the pooled ranks to the first sample, by the doubled sum
// of those ranks: ways[k][s] after each rank is either taken or not.
std::vector<double> rankSumCounts(const std::vector<std::int64_t>& doubledRanks, std::size_t n1) {
    const auto total =
        static_cast<std::size_t>(std::accumulate(doubledRanks.begin(), doubledRanks.end(), 0LL));
    std::vector<std::vector<double>> ways(n1 + 1, std::vector<double>(total + 1, 0.0));
    ways[0][0] = 1;
    for (std::int64_t rank : doubledRanks) {
        const auto r = static_cast<std::size_t>(rank);
        for (std::size_t k = n1; k > 0; --k)
            for (std::size_t s = total; s >= r; --s) ways[k][s] += ways[k - 1][s - r];
    }
    return ways[n1];
}

}  // namespace

UTest mannWhitneyU(std::span<const double> a, std::span<const double> b) {
    const auto n1 = static_cast<double>(a.size());
    const auto n2 = static_cast<double>(b.size());
    const Ranked ranked = rank(a, b);
    const double u = static_cast<double>(ranked.doubledSumA) / 2 - n1 * (n1 + 1) / 2;

    if (a.size() <= kExactLimit && b.size() <= kExactLimit) {
        const std::vector<double> counts = rankSumCounts(ranked.doubledRanks, a.size());
        const auto observed = static_cast<std::size_t>(ranked.doubledSumA);
        double all = 0, lower = 0, upper = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            all += counts[s];
            if (s <= observed) lower += counts[s];
            if (s >= observed) upper += counts[s];
        }
        return {u, std::min(1.0, 2 * std::min(lower, upper) / all), true};
    }

    const double n = n1 + n2;
    const double variance = n1 * n2 / 12 * ((n + 1) - ranked.tieTerm / (n * (n - 1)));
    if (variance <= 0) return {u, 1.0, false};  // every value the same
    const double distance = std::max(0.0, std::abs(u - n1 * n2 / 2) - 0.5);
    const double z = distance / std::sqrt(variance);
    return {u, std::min(1.0, std::erfc(z / std::sqrt(2.0))), false};
}
