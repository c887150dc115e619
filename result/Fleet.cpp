/*
 * Merges results by host name, then sets the hosts against one another. The first loop gathers
 * each host's raw scores and findings in a Pool; the second turns the scores into medians and
 * moves the finished rows into the Fleet. Only then can the fleet and model medians be taken,
 * since they need every host's row. Sorting comes last.
 */
#include "result/Fleet.h"

#include <algorithm>
#include <map>

#include "result/Warnings.h"

namespace {

// Raw scores stay beside the row until every result is in, because the median of pooled runs
// cannot be had from each result's own median.
struct Pool {
    FleetHost host;
    std::array<std::vector<std::int64_t>, 3> scores;
};

void addOnce(std::vector<std::string>& all, const std::string& text) {
    if (std::find(all.begin(), all.end(), text) == all.end()) all.push_back(text);
}

bool has(const std::vector<std::string>& all, const char* text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

double medianOf(const std::vector<double>& values) {
    return median(std::span<const double>(values));
}

}  // namespace

Fleet summarizeFleet(const std::vector<NamedResult>& results) {
    std::vector<Pool> pools;
    for (const NamedResult& named : results) {
        auto pool = std::find_if(pools.begin(), pools.end(),
                                 [&](const Pool& p) { return p.host.name == named.name; });
        if (pool == pools.end()) {
            // push_back may move the pools and invalidate the iterator, so it is taken afresh.
            pools.push_back({});
            pool = std::prev(pools.end());
            pool->host.name = named.name;
        }
        FleetHost& host = pool->host;
        // The latest result's model wins should a host have changed its processor.
        if (named.result.cpu.model) host.cpuModel = named.result.cpu.model;
        ++host.results;
        host.runs += named.result.runs.size();
        for (const SingleRun& run : named.result.runs)
            for (std::size_t i = 0; i < kKernels.size(); ++i)
                pool->scores[i].push_back(run.scores[i]);
        const Result& result = named.result;
        for (const std::string& warning : result.warnings) addOnce(host.warnings, warning);
        // The hypervisor or governor is recorded only where the result carries the matching
        // warning, so a host without it keeps that list empty.
        if (has(result.warnings, warning::kVirtualMachine))
            for (const SingleRun& run : result.runs)
                if (run.conditions && run.conditions->virtualization)
                    addOnce(host.hypervisors, *run.conditions->virtualization);
        if (has(result.warnings, warning::kGovernor) && result.cpu.governor)
            addOnce(host.governors, *result.cpu.governor);
    }

    Fleet fleet;
    for (Pool& pool : pools) {
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            const ScoreSummary summary = summarize(pool.scores[i]);
            pool.host.medians[i] = summary.median;
            if (summary.variation)
                pool.host.largestVariation =
                    std::max(pool.host.largestVariation.value_or(0), *summary.variation);
        }
        fleet.hosts.push_back(std::move(pool.host));
    }

    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        std::vector<double> all;
        std::map<std::string, std::vector<double>> byModel;
        for (const FleetHost& host : fleet.hosts) {
            all.push_back(host.medians[i]);
            if (host.cpuModel) byModel[*host.cpuModel].push_back(host.medians[i]);
        }
        fleet.medians[i] = medianOf(all);
        for (FleetHost& host : fleet.hosts) {
            host.shareOfFleet[i] = fleet.medians[i] != 0 ? host.medians[i] / fleet.medians[i] : 0;
            // A host of a model of its own, or of no known model, has nothing to fall behind.
            if (!host.cpuModel) continue;
            // The host's own median is in this list, so a lone host meets it exactly and is not
            // behind. With medians 100, 100 and 85 the limit is 90, and only the third is behind.
            const double modelMedian = medianOf(byModel[*host.cpuModel]);
            host.behindModel[i] = host.medians[i] < (1 - kBehindModel) * modelMedian;
        }
    }

    // Equal integer medians keep the order in which the hosts first appeared.
    std::stable_sort(
        fleet.hosts.begin(), fleet.hosts.end(),
        [](const FleetHost& a, const FleetHost& b) { return a.medians[0] > b.medians[0]; });
    return fleet;
}
