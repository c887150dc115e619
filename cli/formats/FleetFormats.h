#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result/Fleet.h"

// A file given to report that holds no result it can use, and why.
struct SkippedFile {
    std::string file, reason;
};

// The fleet as a table of one row per host and a last row of the fleet's medians, from results
// files, fitted to columns characters: the CPU models give way first, then the warnings'
// heading, then the hosts' names, cut in their middle, each only down to a few characters;
// where the line is still too narrow, each row stands on two lines, the name and model above
// the figures. A host's warnings are marks, numbers that a legend under the table names, in
// the order of result/Warnings.h. Notes on the scores follow.
void printFleet(std::ostream& out, const Fleet& fleet, std::size_t results, std::size_t columns);

// {"hosts": [{"name", "cpu_model", "results", "runs", "scores", "share_of_fleet",
//             "largest_coefficient_of_variation", "warnings", "behind_model"}, ...],
//  "fleet_median", "behind_model_threshold", "skipped": [{"file", "reason"}, ...]}
nlohmann::ordered_json fleetJson(const Fleet& fleet, const std::vector<SkippedFile>& skipped);
