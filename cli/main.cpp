// quorvel-cli, the console front-end of the benchmark: the options are read, then one run (or
// --repeat runs) goes through the same BenchmarkRun as the desktop window's, with the terminal
// standing in for the window.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Affinity.h"
#include "bench/FloatingEnvironment.h"
#include "bench/Priority.h"
#include "bench/ThroughputProbe.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Options.h"
#include "cli/Usage.h"
#include "cli/commands/Commands.h"
#include "cli/delivery/Delivery.h"
#include "cli/run/ConsoleRun.h"
#include "cli/run/PlacedRuns.h"
#include "cli/terminal/OutputCharset.h"
#include "cli/terminal/StopSignals.h"
#include "cli/terminal/Terminal.h"
#include "common/BadCommandLine.h"
#include "common/Version.h"
#include "host/CpuTopology.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"
#include "host/ThreadClocks.h"

int main(int argc, char* argv[]) {
    setFloatingEnvironment();
    // A reader that went away is a lost output, reported by the exit status, not a SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Texts for a person in the terminal's character set; JSON and metrics opt out.
    const ConvertedStream out(std::cout, outputCharset());
    const ConvertedStream err(std::cerr, outputCharset());
    const Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                          terminalColumns(STDOUT_FILENO), outputHasBlocks()};
    if (const auto status = runCommand(argc, argv, console)) return *status;

    const auto badCommandLine = [&](const std::string& why) {
        console.err << badCommandLineText("quorvel-cli", why);
        return kExitBadCommandLine;
    };
    const ParsedOptions parsed = parseOptions(argc, argv);
    const CliOptions& options = parsed.options;
    if (!parsed.check.isGood()) return badCommandLine(parsed.check.error());
    if (options.help) {
        console.out << usage();
        return printedStatus(console, kExitFinished);
    }
    if (options.version) {
        console.out << "quorvel-cli " << programVersion() << '\n';
        return printedStatus(console, kExitFinished);
    }

    catchStopSignals();
    const std::vector<int> cpus = allowedCpus(coresFirstOrder("/").value_or(std::vector<int>{}));
    if (const CommandLineCheck placed = placeProcess(options, cpus); !placed.isGood())
        return badCommandLine(placed.error());

    raisePriority();
    HardwareEngine engine;
    PerfCycleCounter cycles;
    TscThroughputProbe throughput;
    SystemThreadClocks clocks;
    ConditionsProbe probe("/", cycles, readHypervisorId(), throughput, clocks);
    if (options.eachCpu) return runEachCpu(options, engine, probe, console, cpus);
    if (options.threads)
        return runThreads(options, engine, probe, console, threadCpus(options, cpus));
    return runConsoleBenchmark(options, engine, probe, console);
}
