#pragma once

#include <ostream>

#include "bench/BenchmarkRun.h"
#include "bench/KernelCheck.h"
#include "cli/Options.h"
#include "host/ConditionsProbe.h"
#include "result/Result.h"

// Where the console writes: the report on out; progress, warnings and errors on err, with a
// progress bar when err is a terminal.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};

// The run's log where nothing is to be written: --no-log, and the placed runs, which keep no
// record.
class NoLog : public RunLog {
public:
    void append(const std::string&, const std::string&, const std::string&) override {}
};

// The runs the options ask for, measured by engine with probe reading the conditions around
// each kernel, then their report; records go to "Quorvel.txt" in the current directory unless
// --no-log. Returns the exit status (ExitStatus.h): finished, also when a record could not be
// written or a condition was warned about; a floating error; a kernel that miscounted, which
// leaves no record of its run and, in JSON, a result marked not valid; output lost; after
// SIGINT or SIGTERM (see StopSignals.h) interrupted, with the report of the runs finished so
// far, or nothing when none was.
int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
                        const Console& console);

// A kernel that miscounted: its line on err and, for JSON, the result so far marked not valid.
void reportMiscount(const KernelMiscount& error, const CliOptions& options, Result& result,
                    const Console& console);
