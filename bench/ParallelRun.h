#pragma once

#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "bench/FloatingEnvironment.h"
#include "bench/Kernels.h"
#include "common/SystemMessage.h"

// The system refused one of a parallel run's threads, under a limit of threads or processes
// (RLIMIT_NPROC, a cgroup's pids.max, kernel.threads-max). The run has not measured: the
// threads already started ended without running a kernel.
class ThreadsUnavailable : public std::runtime_error {
public:
    ThreadsUnavailable(std::error_code code, std::size_t started, std::size_t wanted)
        : std::runtime_error(systemMessage(code.value())),
          code_(code),
          started_(started),
          wanted_(wanted) {}
    std::error_code code() const { return code_; }
    std::size_t started() const { return started_; }
    std::size_t wanted() const { return wanted_; }

private:
    std::error_code code_;
    std::size_t started_, wanted_;
};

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

    // Starts a thread that runs body, as std::thread does; tests give one that fails.
    using ThreadStart = std::function<std::thread(std::function<void()> body)>;

    // Starts one thread for each of cpus, each running engine's kernels at k. The engine must
    // allow calls from several threads at once (the hardware's does) and must outlive the run.
    // Throws ThreadsUnavailable when a thread cannot be started; no kernel has run then.
    ParallelRun(RunEngine& engine, const std::vector<int>& cpus, std::uint8_t k,
                const ThreadStart& start = {});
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
    // Each thread waits here before its kernels until all of them exist, so that when the
    // system refuses one, those already started are not left waiting at the barrier for it.
    std::latch created_{1};
    bool refused_ = false;  // set before created_ opens
};
