#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "result/Result.h"

// Many machines' results in one table: one row per host name, the single runs of all its
// results pooled, rows sorted by the integer score, fastest first. Each host is set against
// the fleet (the median of the hosts' medians) and against the hosts with the same CPU model,
// whose median it should reach: a host more than kBehindModel below it is behind.

inline constexpr double kBehindModel = 0.10;

struct FleetHost {
    std::string name;
    std::optional<std::string> cpuModel;
    std::size_t results = 0, runs = 0;
    std::array<double, 3> medians{};         // in the kernels' order
    std::array<double, 3> shareOfFleet{};    // median over the fleet's median; 0 if that is 0
    std::optional<double> largestVariation;  // the largest coefficient of variation of the three
    std::vector<std::string> warnings;       // every result's, each once, in order of appearance
    // What its warnings found, each once: the hypervisors its runs were under, and the governors
    // other than "performance" of its results.
    std::vector<std::string> hypervisors{}, governors{};
    std::array<bool, 3> behindModel{};  // more than kBehindModel below its model's median
    bool behind() const { return behindModel[0] || behindModel[1] || behindModel[2]; }
};

struct Fleet {
    std::vector<FleetHost> hosts;     // sorted by medians[0], highest first
    std::array<double, 3> medians{};  // the median of the hosts' medians
};

// One named result for each file; a result without a host name is named by its file.
struct NamedResult {
    std::string name;
    Result result;
};

// results must not be empty.
Fleet summarizeFleet(const std::vector<NamedResult>& results);
