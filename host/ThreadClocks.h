#pragma once

#include <cstdint>
#include <optional>

// The clocks and counts that the system keeps for the calling thread, for what a kernel got of
// its CPU: its wall time, the CPU time it was given meanwhile, and how often it was preempted.
struct ClockReading {
    double wallSeconds = 0;  // CLOCK_MONOTONIC
    double cpuSeconds = 0;   // the thread's CPU time
};

class ThreadClocks {
public:
    virtual ~ThreadClocks() = default;
    // Both clocks, one right after the other; nothing where either fails.
    virtual std::optional<ClockReading> read() = 0;
    // The thread's involuntary context switches so far.
    virtual std::optional<std::int64_t> involuntarySwitches() = 0;
    // USER_HZ, the ticks a second in which /proc/stat counts.
    virtual std::optional<long> ticksPerSecond() = 0;
};

// clock_gettime, getrusage(RUSAGE_THREAD) and sysconf.
class SystemThreadClocks : public ThreadClocks {
public:
    std::optional<ClockReading> read() override;
    std::optional<std::int64_t> involuntarySwitches() override;
    std::optional<long> ticksPerSecond() override;
};
