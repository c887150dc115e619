#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CpuInfo.h"
#include "ReferenceProcessors.h"
#include "ResultsFile.h"
#include "Statistics.h"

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

// The spread of the runs' scores, in the kernels' order, and their median duration.
struct RunsSummary {
    std::array<ScoreSummary, 3> scores;
    double medianSeconds;
};

// report.runs must not be empty.
RunsSummary summarizeRuns(const Report& report);
