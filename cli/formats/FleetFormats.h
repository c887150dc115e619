#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/formats/Format.h"
#include "result/Fleet.h"

// A file given to report that holds no result it can use, and why.
struct SkippedFile {
    std::string file, reason;
};

// The fleet that the results files make, how many of the files were results, and the others.
struct FleetFiles {
    Fleet fleet;
    std::size_t results = 0;
    std::vector<SkippedFile> skipped;
};

// The fleet as a table of one row per host and a last row of the fleet's medians, fitted to
// layout.columns characters: the CPU models give way first, then the warnings' heading, then
// the hosts' names, cut in their middle, each only down to a few characters; where the line is
// still too narrow, each row stands on two lines, the name and model above the figures. A
// host's warnings are marks, numbers that a legend under the table names, in the order of
// result/Warnings.h. Notes on the scores follow.
std::string fleetText(const FleetFiles& files, const TextLayout& layout);

// {"hosts": [{"name", "cpu_model", "results", "runs", "scores", "share_of_fleet",
//             "largest_coefficient_of_variation", "warnings", "behind_model"}, ...],
//  "fleet_median", "behind_model_threshold", "skipped": [{"file", "reason"}, ...]}: one
// indented object and a line end.
std::string fleetJson(const FleetFiles& files, const TextLayout& layout = {});
