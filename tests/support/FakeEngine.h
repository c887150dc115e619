#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "bench/FloatingPointError.h"

// Kernels that take no time. Each returns the counter its bound gives for k and moves a
// clock of its own on by the milliseconds the test wants that kernel to have lasted.
class FakeEngine : public RunEngine {
public:
    // Short names for the kernels, as the tests write them.
    static constexpr Kernel Integer = Kernel::Integer;
    static constexpr Kernel Double = Kernel::Double;
    static constexpr Kernel Real48 = Kernel::Real48;

    using Durations = std::function<std::array<int, 3>(std::uint8_t k)>;

    // Milliseconds of the integer, double and real48 kernels for a workload; by default a run at
    // k = 2 lasts 0.3 s and is too short, a run at k = 10 lasts 1.2 s and is accepted.
    Durations milliseconds = [](std::uint8_t k) {
        return k < 10 ? std::array{100, 100, 100} : std::array{400, 400, 400};
    };
    // Runs inside each kernel, where no message is processed.
    std::function<void(Kernel kernel, std::uint8_t k)> during;
    bool overflowInReal48 = false;
    std::map<Kernel, long double> endsOn;  // a counter a kernel ends on instead of its bound

    struct Call {
        Kernel kernel;
        std::uint8_t k;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;

    // Whole runs of the given seconds for each k, shared 5 : 3 : 2 between the kernels. A k
    // the table leaves out throws: the run went to a workload the test did not expect.
    static Durations runsLasting(std::map<std::uint8_t, long double> seconds) {
        return [seconds = std::move(seconds)](std::uint8_t k) {
            const long double run = seconds.at(k);
            const auto share = [run](long double fraction) {
                return static_cast<int>(std::llround(run * fraction * 1000));
            };
            return std::array{share(0.5L), share(0.3L), share(0.2L)};
        };
    }

    // The k of every kernel call, in order.
    std::vector<std::uint8_t> workloads() const {
        std::vector<std::uint8_t> ks;
        for (const Call& call : calls) ks.push_back(call.k);
        return ks;
    }

    TimeOfDay now() override { return at(clockMs_); }
    KernelResult integerKernel(std::uint8_t k) override {
        return kernel(Integer, k, -50000000.0L * k);
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        return kernel(Double, k, -25000000.0L * k);
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        if (overflowInReal48) throw FloatingPointOverflow();
        return kernel(Real48, k, -5000000.0L * k);
    }

private:
    KernelResult kernel(Kernel which, std::uint8_t k, long double bound) {
        calls.push_back({which, k});
        if (during) during(which, k);
        KernelResult result{};
        result.t1 = at(clockMs_);
        clockMs_ += milliseconds(k)[static_cast<std::size_t>(which)];
        result.t2 = at(clockMs_);
        const auto wrong = endsOn.find(which);
        result.x = wrong != endsOn.end() ? wrong->second : bound;
        return result;
    }

    static TimeOfDay at(long long ms) {
        return {static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
    }

    long long clockMs_ = 10LL * 3600 * 1000;  // 10:00:00.000
};
