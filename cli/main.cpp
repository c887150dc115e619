// quorvel-cli, the console front-end of the benchmark: the options are read, then one run (or
// --repeat runs) goes through the same BenchmarkRun as the desktop window's, with the terminal
// standing in for the window.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "bench/Affinity.h"
#include "bench/FloatingEnvironment.h"
#include "bench/Priority.h"
#include "cli/ExitStatus.h"
#include "cli/Options.h"
#include "cli/commands/Commands.h"
#include "cli/run/ConsoleRun.h"
#include "cli/run/PlacedRuns.h"
#include "cli/terminal/OutputCharset.h"
#include "cli/terminal/StopSignals.h"
#include "cli/terminal/Terminal.h"
#include "host/CpuTopology.h"
#include "host/CycleCounter.h"
#include "host/Hypervisor.h"

namespace {

// What was printed must have reached the standard output.
int printed(int status) {
    std::cout.flush();
    if (std::cout) return status;
    std::cerr << "quorvel-cli: не удалось вывести результат\n";
    return kExitOutputLost;
}

}  // namespace

int main(int argc, char* argv[]) {
    setFloatingEnvironment();
    // A reader that went away is a lost output, reported by the exit status, not a SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Texts for a person in the terminal's character set; JSON and metrics opt out.
    const ConvertedStream out(std::cout, outputCharset());
    const ConvertedStream err(std::cerr, outputCharset());
    const Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    if (const auto status = runCommand(argc, argv, console)) return *status;

    const ParsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "quorvel-cli: " << parsed.error << '\n' << usage();
        return kExitBadCommandLine;
    }
    if (parsed.options.help) {
        std::cout << usage();
        return printed(kExitFinished);
    }
    if (parsed.options.version) {
        std::cout << "quorvel-cli " QUORVEL_VERSION "\n";
        return printed(kExitFinished);
    }

    catchStopSignals();
    const CliOptions& options = parsed.options;
    const std::vector<int> cpus = allowedCpus(coresFirstOrder("/").value_or(std::vector<int>{}));
    std::string misplaced = placementError(options, cpus);
    if (misplaced.empty() && options.cpu && !pinToCpu(*options.cpu))
        misplaced =
            "--cpu: ЦП " + std::to_string(*options.cpu) + " недоступен: " + std::strerror(errno);
    if (!misplaced.empty()) {
        std::cerr << "quorvel-cli: " << misplaced << '\n' << usage();
        return kExitBadCommandLine;
    }

    raisePriority();
    HardwareEngine engine;
    PerfCycleCounter cycles;
    ConditionsProbe probe("/", cycles, readHypervisorId());
    if (options.eachCpu) return runEachCpu(options, engine, probe, console, cpus);
    if (options.threads)
        return runThreads(options, engine, probe, console, threadCpus(options, cpus));
    return runConsoleBenchmark(options, engine, probe, console);
}
