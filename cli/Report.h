#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CpuInfo.h"
#include "ReferenceProcessors.h"
#include "ResultsFile.h"

// One accepted run as the console reports it.
struct RunResult {
    std::uint8_t k;                      // the workload factor the run was accepted at
    long double seconds;                 // BenchmarkRun::acceptedSeconds()
    std::array<std::int64_t, 3> scores;  // integer, double, 48-bit, as their captions read
    std::optional<AppendStatus> log;     // empty when nothing was to be logged
};

// Everything the text and JSON reports show.
struct Report {
    CpuInfo cpu;
    ReferenceProcessor reference;
    std::vector<RunResult> runs;         // at least one
    std::optional<std::string> logPath;  // the results file, empty with --no-log
};

inline std::array<std::int64_t, 3> referenceScores(const ReferenceProcessor& reference) {
    return {reference.integerScore, reference.doubleScore, reference.real48Score};
}
