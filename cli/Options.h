#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CommandLineCheck.h"
#include "cli/formats/OutputFormat.h"

struct CliOptions {
    std::size_t reference = 0;                 // index into kReferenceProcessors
    OutputFormat format = OutputFormat::Text;  // what standard output carries
    bool log = true;
    unsigned repeat = 1;  // accepted runs, at least one
    // --clean: runs until this many carry no warning that distorts the scores, at most
    // kCleanBound times as many; 0 without it.
    unsigned clean = 0;
    bool quiet = false;  // no lines about the conditions of the run
    bool help = false;
    bool version = false;
    std::optional<std::string> push;      // a Pushgateway's URL
    std::optional<std::string> hostName;  // the name the result gives its host
    std::optional<std::string> output;    // a file for the JSON, beside standard output
    std::optional<int> cpu;               // --cpu: the runs pinned to this logical CPU
    bool eachCpu = false;                 // --each-cpu: one run on each online CPU in turn
    std::optional<unsigned> threads;      // --threads: kAllCpus for "all"
};

inline constexpr unsigned kAllCpus = 0;  // --threads all: a thread for every online CPU
// --clean N makes at most this many times N runs: a machine that stays busy ends the runs, with
// the clean ones it gave, rather than keeping them going for ever.
inline constexpr unsigned kCleanBound = 3;
// The largest N whose bound still fits a count of runs.
inline constexpr unsigned kCleanMost = 0xffffffffu / kCleanBound;

struct ParsedOptions {
    CliOptions options;
    CommandLineCheck check;  // where bad, options holds what was read up to the fault
};

// Reads the command line with getopt_long, which may reorder argv, by the table of RunOptions.h.
ParsedOptions parseOptions(int argc, char* argv[]);

// A reference processor by its index, "0" to "3", or by its exact name.
std::optional<std::size_t> findReference(std::string_view text);
