#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/Kernel.h"
#include "result/Placement.h"
#include "result/Statistics.h"

// A finished run of the console as data: what was measured, under which conditions, and
// whether it was logged. The JSON form (ResultJson.h) is written from it and read back into
// it, so that whoever reads a result never parses what another part of the program wrote.
//
// A field that Linux does not report, or that an older result lacks, is empty; every
// structure may grow, and the reader ignores what it does not know.

// In the kernels' order: integer, double, 48-bit.
using Scores = std::array<std::int64_t, 3>;

struct Cpu {
    std::optional<std::string> model;
    std::optional<std::string> governor;  // of the CPU the run used
    std::optional<int> logical;           // online logical CPUs
    std::optional<bool> smt;              // whether a core runs more than one of them
};

struct Scheduling {
    std::optional<std::string> policy;  // "SCHED_OTHER", "SCHED_FIFO", ...
    std::optional<int> nice;
};

// Read just before and just after one kernel, never while it runs.
struct KernelConditions {
    std::optional<int> cpuStart, cpuEnd;
    std::optional<std::int64_t> migrations;
    std::optional<std::int64_t> throttleCore, throttlePackage;  // events counted meanwhile
    std::optional<double> mhz;  // cycles counted in user space over the kernel's time
    std::optional<double> scalingMhzStart, scalingMhzEnd;  // cpufreq's current frequency
    // What the kernel got of its CPU, over its wall time as read just outside its own timing.
    // Initialised, so that the lists of the older fields above still build a whole value.
    std::optional<double> wallMs{};
    std::optional<double> cpuTimeShare{};  // the thread's CPU time over wallMs
    std::optional<double> runDelayMs{};    // waited runnable for a CPU (schedstat)
    std::optional<std::int64_t> involuntarySwitches{};
    std::optional<double> stealMs{};  // the hypervisor's steal on the CPUs the kernel ran on
    // The core's throughput probe just before and just after the kernel, each over the best
    // probe the process has seen: 1 on an uncontended core, more where something shares it.
    std::optional<double> contentionBefore{}, contentionAfter{};
};

struct Conditions {
    std::optional<std::string> virtualization;  // the hypervisor's vendor, as lscpu names it
    std::optional<std::string> clocksource;
    std::optional<bool> boost;
    std::optional<double> loadAverage;  // over the last minute, at the start
    std::optional<int> runnableOthers;  // runnable tasks at the start, the run's own left out
    std::optional<std::string> power;   // "mains" or "battery"
    Scheduling scheduling;
    std::array<KernelConditions, 3> kernels;
};

// The results file's answer for one run; absent when nothing was to be logged.
struct LogOutcome {
    bool written = false;
    std::optional<std::string> code;   // a stable name of the failure, such as "open_failed"
    std::optional<std::string> error;  // why not, for a person
};

// One accepted run; several with --repeat.
struct SingleRun {
    int k = 0;                  // the workload factor it was accepted at
    double elapsedSeconds = 0;  // from before the first kernel to the end of the last
    Scores scores{};
    std::optional<LogOutcome> log;
    std::optional<Conditions> conditions;
    std::vector<std::string> warnings;  // identifiers such as "virtual_machine"
    // With --clean, whether the summary counts it: false where a warning said that something
    // disturbed it. Empty in a result without --clean, whose every run counts.
    std::optional<bool> counted{};
};

struct Reference {
    std::string name;
    Scores scores{};
};

// The machine a result comes from.
struct Host {
    std::optional<std::string> hostname;  // the system's, or the one the user gave
    std::optional<std::string> id;        // stable, derived from the machine ID, never it
    std::optional<std::string> kernel;    // the kernel's release
    std::optional<std::string> os;        // os-release's PRETTY_NAME
};

// A kernel that did not end on its bound, which makes a result invalid.
struct Miscount {
    std::string kernel;  // a kernel's key (bench/Kernel.h)
    int k = 0;
    double expected = 0, counted = 0;
};

struct Result {
    std::string version;  // of the program that measured
    bool valid = true;    // false when a run did not do the work it should have
    Cpu cpu;
    std::optional<Conditions> conditions;  // the first run's
    std::vector<std::string> warnings;     // every run's, each once
    Reference reference;
    std::optional<std::string> logPath;  // the results file; empty when logging was off
    std::vector<SingleRun> runs;         // at least one
    std::optional<Host> host;
    std::optional<std::string> timestamp;       // when the first run started: RFC 3339, UTC
    std::optional<Miscount> miscount;           // why the result is not valid
    std::optional<std::vector<CpuRun>> perCpu;  // --each-cpu: runs holds the same runs
    std::optional<ThreadsRun> threads;          // --threads: runs holds the single run
    std::optional<int> cleanWanted{};           // --clean N: the undisturbed runs asked for
};

// The form of the JSON that toJson writes, counted up when a field changes its meaning.
inline constexpr int kResultSchemaVersion = 1;

// The spread of the scores of the runs that count (all but those that --clean set aside), in
// the kernels' order, and their median duration.
struct RunsSummary {
    std::array<ScoreSummary, 3> scores;
    double medianSeconds;
};

// At least one run of result must count; throws std::logic_error otherwise.
RunsSummary summarizeRuns(const Result& result);
