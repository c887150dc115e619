#pragma once

#include <ostream>

#include "BenchmarkRun.h"
#include "Options.h"

// Where the console writes: the report on out; progress, warnings and errors on err, with a
// progress bar when err is a terminal.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};

// The runs the options ask for, measured by engine, then their report; records go to
// "Quorvel.txt" in the current directory unless --no-log. Returns the exit status (ExitStatus.h):
// finished, also when a record could not be written; a floating error; a kernel that
// miscounted, which leaves no record and no report.
int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, const Console& console);
