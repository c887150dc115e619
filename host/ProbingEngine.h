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
        return around(0, [&] { return engine_.integerKernel(k); });
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        return around(1, [&] { return engine_.doubleKernel(k); });
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        return around(2, [&] { return engine_.real48Kernel(k); });
    }

private:
    template <typename Kernel>
    KernelResult around(std::size_t index, Kernel kernel) {
        probe_.beforeKernel(index);
        const KernelResult result = kernel();
        probe_.afterKernel(index, static_cast<double>(rtime_u(result.t1, result.t2)));
        return result;
    }

    RunEngine& engine_;
    ConditionsProbe& probe_;
};
