#pragma once

#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "bench/FloatingEnvironment.h"
#include "bench/Kernels.h"

// The three kernels on several threads at once, each pinned to a logical CPU of its own, for
// what the whole processor does when every core works. The threads start each kernel together
// from a barrier, so that kernels of one kind run side by side and every thread's time is
// measured while all the others compete. Each thread takes over the floating environment of the
// thread that starts the run, and blocks every signal: a signal goes to that thread, which
// decides what to do, and never interrupts a kernel.
class ParallelRun {
public:
    // One thread's kernels, in the kernels' order; only the first `finished` are set.
    struct Thread {
        int cpu = -1;
        std::array<KernelResult, 3> kernels{};
        // The thread's CPU time over the wall time of each kernel's call (cpuTimeShare): below
        // 1 where another task took turns on its CPU.
        std::array<std::optional<double>, 3> cpuTimeShares{};
        int finished = 0;
    };

    // Starts one thread for each of cpus, each running engine's kernels at k. The engine must
    // allow calls from several threads at once (the hardware's does) and must outlive the run.
    ParallelRun(RunEngine& engine, const std::vector<int>& cpus, std::uint8_t k);
    ~ParallelRun();  // waits for the threads, unless abandoned
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    // A descriptor that becomes readable when every thread has ended, for poll().
    int endedDescriptor() const { return ended_; }
    // Waits for every thread, then rethrows the first thread's error if any had one: a CPU that
    // refused the thread (std::system_error), a FloatingPointError or a KernelMiscount.
    void wait();
    // The kernels finished so far, by every thread; safe while they run.
    std::vector<Thread> finished() const;
    // Leaves the threads to run on, for a process that is about to end.
    void abandon();

private:
    struct Slot {
        int cpu = -1;
        std::array<KernelResult, 3> kernels{};
        std::array<std::optional<double>, 3> cpuTimeShares{};
        std::atomic<int> finished{0};
        std::exception_ptr error;
    };

    void work(Slot& slot, RunEngine& engine, std::uint8_t k);

    ThreadFloatingEnvironment environment_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::barrier<> start_;
    std::atomic<std::size_t> running_;
    int ended_ = -1;
    std::vector<std::thread> threads_;
};
