// quorvel-cli, the console front-end of the benchmark: the options are read, then one run (or
// --repeat runs) goes through the same BenchmarkRun as the desktop window's, with the terminal
// standing in for the window.
#include <iostream>

#include <unistd.h>

#include "Commands.h"
#include "ConsoleRun.h"
#include "CycleCounter.h"
#include "FloatingEnvironment.h"
#include "Hypervisor.h"
#include "Options.h"
#include "Priority.h"

int main(int argc, char* argv[]) {
    setFloatingEnvironment();
    const Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    if (const auto status = runCommand(argc, argv, console)) return *status;

    const ParsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "quorvel-cli: " << parsed.error << '\n' << usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usage();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "quorvel-cli " QUORVEL_VERSION "\n";
        return 0;
    }

    raisePriority();
    HardwareEngine engine;
    PerfCycleCounter cycles;
    ConditionsProbe probe("/", cycles, readHypervisorId());
    return runConsoleBenchmark(parsed.options, engine, probe, console);
}
