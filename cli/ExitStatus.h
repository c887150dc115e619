#pragma once

// The console's exit statuses, as README, --help and the manual page list them. A warning
// (a record that could not be written, a condition that can distort the scores) never
// changes the status of a run that finished.
enum ExitStatus : int {
    kExitFinished = 0,
    kExitFloatingPointError = 1,
    kExitBadCommandLine = 2,
    kExitKernelMiscount = 3,      // a kernel did not do the work its score counts
    kExitSlower = 4,              // compare: slower than --fail-if-slower allows
    kExitUnreadableFile = 5,      // a file to be read could not be read or is not what it should be
    kExitOutputLost = 6,          // standard output could not be written
    kExitUncheckable = 7,         // compare: too few runs to check --fail-if-slower
    kExitThreadsUnavailable = 8,  // --threads: the system would not start every thread
    kExitInterrupted = 128,       // plus the signal's number: 130 SIGINT, 143 SIGTERM
};
