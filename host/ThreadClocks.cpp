/*
 * Asks the system for the calling thread's figures and turns a failed call into an empty answer.
 */
#include "host/ThreadClocks.h"

#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::optional<double> seconds(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return std::nullopt;
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

// Both values are running totals, so only the difference between two readings on the same thread
// measures an interval.
std::optional<ClockReading> SystemThreadClocks::read() {
    const auto cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto wall = seconds(CLOCK_MONOTONIC);
    if (!cpu || !wall) return std::nullopt;
    return ClockReading{*wall, *cpu};
}

std::optional<std::int64_t> SystemThreadClocks::involuntarySwitches() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return std::nullopt;
    return static_cast<std::int64_t>(usage.ru_nivcsw);
}

// sysconf returns -1 on failure; callers get a positive rate or nothing.
std::optional<long> SystemThreadClocks::ticksPerSecond() {
    const long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? std::optional<long>(hz) : std::nullopt;
}
