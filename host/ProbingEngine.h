#pragma once

#include "bench/BenchmarkRun.h"
#include "bench/Timing.h"
#include "host/ConditionsProbe.h"

// The engine of a run with the probe around each kernel: the run calls the same kernels in the
// same order, and the readings fall between them, outside every kernel's own timing.
class ProbingEngine : public RunEngine {
public:
    ProbingEngine(RunEngine& engine, ConditionsProbe& probe) : engine_(engine), probe_(probe) {}

    TimeOfDay now() override { return engine_.now(); }
    KernelResult integerKernel(std::uint8_t k) override {
        return around(Kernel::Integer, [&] { return engine_.integerKernel(k); });
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        return around(Kernel::Double, [&] { return engine_.doubleKernel(k); });
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        return around(Kernel::Real48, [&] { return engine_.real48Kernel(k); });
    }

private:
    template <typename Measure>
    KernelResult around(Kernel which, Measure kernel) {
        probe_.beforeKernel(which);
        const KernelResult result = kernel();
        probe_.afterKernel(which, static_cast<double>(rtime_u(result.t1, result.t2)));
        return result;
    }

    RunEngine& engine_;
    ConditionsProbe& probe_;
};
