#pragma once

#include <functional>
#include <string_view>

#include "cli/Console.h"
#include "cli/Options.h"
#include "cli/run/TerminalWindow.h"
#include "host/ConditionsProbe.h"
#include "log/RecordFile.h"
#include "result/Result.h"

// What the console makes of its runs, the ordinary ones and those placed on chosen CPUs alike:
// the result they fill, each accepted run in it, and the end of a run that failed. `records` is
// the results file that the runs append to, or nullptr when they keep no record.

// A result for the runs of options, with no run yet: this program's version, the CPU as probe
// reads it, the reference processor, when and where it is measured (ResultOrigin.h), and the
// results file's absolute path when there is one.
Result newResult(const CliOptions& options, ConditionsProbe& probe, const RecordFile* records);

// The run that window has just accepted, with the conditions that probe read around its
// kernels, added to result, whose warnings take in the run's; with records, also what became of
// its record, a record that was not written being a warning on err.
const SingleRun& addAcceptedRun(Result& result, const TerminalWindow& window,
                                const ConditionsProbe& probe, const RecordFile* records,
                                const Console& console);

// Returns what runs returns, the exit status of runs that came to their end, unless a failure
// ended them first; then the failure's line on err and its status (ExitStatus.h):
// - a floating-point error: kExitFloatingPointError;
// - a kernel that miscounted: kExitKernelMiscount and, in JSON, result so far marked not valid
//   on out (the runs before it stand);
// - a stop signal (StopSignals.h) that runs let through, before any run was finished:
//   "stopped by ..., " and `unfinished`, what that leaves of the run; the signal's status;
// - threads that the system would not all start (ParallelRun.h): how many it started of how
//   many and why, kExitThreadsUnavailable;
// - a CPU that went offline after the command line was checked: kExitBadCommandLine.
int endOnFailure(const CliOptions& options, Result& result, const Console& console,
                 std::string_view unfinished, const std::function<int()>& runs);

// Prints result as the options ask (Delivery.h): status, or kExitOutputLost when standard
// output could not take it or --output was refused.
int deliverFinished(const CliOptions& options, const Result& result, const Console& console,
                    int status);
