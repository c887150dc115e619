#include <benchmark/benchmark.h>

#include "bench/FloatingEnvironment.h"

// The kernels and conversions are measured in the floating environment the program runs them
// in: x87 extended precision changes how long a division takes.
int main(int argc, char** argv) {
    setFloatingEnvironment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
