#pragma once

#include <string>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "cli/CommandLineCheck.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "host/ConditionsProbe.h"

// Where the console's runs go, as --cpu, --each-cpu and --threads choose. `cpus` are the
// online CPUs, one thread of every physical core before the second of any (coresFirstOrder).

// Whether the options can run on these CPUs, and where they cannot, why, as a bad command
// line's one line: an offline or unknown --cpu, more --threads than online CPUs.
CommandLineCheck placementError(const CliOptions& options, const std::vector<int>& cpus);

// As placementError, then pins this process to the CPU of --cpu for every run to come; a CPU
// that refuses is a bad command line too.
CommandLineCheck placeProcess(const CliOptions& options, const std::vector<int>& cpus);

// The CPUs that --threads uses, in order: the first N, or all of them.
std::vector<int> threadCpus(const CliOptions& options, const std::vector<int>& cpus);

// Both measure with engine and read each single run's conditions with probe, as an ordinary
// run does.

// --each-cpu: one calibrated run pinned to each of cpus in turn, then the table of their
// scores and of each as a share of the best CPU's. No record is written.
int runEachCpu(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus);

// --threads: a calibrated run pinned to the first of cpus fixes k and the single-thread scores;
// then the kernels at that k on a thread for each of cpus at once. No record is written.
// SIGINT or SIGTERM while the threads run prints what finished and ends the process with 130
// or 143 at once, threads and all.
int runThreads(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus);
