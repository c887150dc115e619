#pragma once

#include "bench/BenchmarkRun.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "host/ConditionsProbe.h"

// The runs the options ask for, measured by engine with probe reading the conditions around
// each kernel, then their report; records go to "Quorvel.txt" in the current directory unless
// --no-log. Returns the exit status (ExitStatus.h): finished, also when a record could not be
// written or a condition was warned about; a floating error; a kernel that miscounted, which
// leaves no record of its run and, in JSON, a result marked not valid; output lost; after
// SIGINT or SIGTERM (see StopSignals.h) interrupted, with the report of the runs finished so
// far, or nothing when none was; with --clean, too few clean runs within its bound, with the
// report of those there are.
int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
                        const Console& console);
