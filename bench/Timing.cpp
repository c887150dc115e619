/*
 * Reads system clocks as day-folded times or plain seconds, and turns readings into an elapsed
 * time or a CPU share.
 */
#include "bench/Timing.h"

#include <ctime>

TimeOfDay readTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long seconds = now.tv_sec;
    // Milliseconds are truncated, so a difference of two readings can be off by just under one
    // either way.
    return TimeOfDay{static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60), static_cast<int>(now.tv_nsec / 1000000)};
}

namespace {

double secondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

double threadCpuSeconds() {
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

double monotonicSeconds() {
    return secondsOf(CLOCK_MONOTONIC);
}

std::optional<double> cpuTimeShare(double cpuSeconds, double wallSeconds) {
    // Zero and negative wall times end here too, so the division never meets a zero divisor.
    if (wallSeconds < kShortestShareSeconds) return std::nullopt;
    return cpuSeconds / wallSeconds;
}

// Whole days are lost: 25 hours apart reads as one.
long double rtime_u(const TimeOfDay& t1, const TimeOfDay& t2) {
    int dh = t2.hour - t1.hour;
    int dm = t2.minute - t1.minute;
    int ds = t2.second - t1.second;
    int dms = t2.millisecond - t1.millisecond;
    // Borrowing runs from the smallest unit up, since each borrow can turn the next field
    // negative: 10:59:59.900 to 11:00:00.100 starts as 1, -59, -59, -800 and ends as 0, 0, 0, 200.
    if (dms < 0) {
        dms += 1000;
        ds -= 1;
    }
    if (ds < 0) {
        ds += 60;
        dm -= 1;
    }
    if (dm < 0) {
        dm += 60;
        dh -= 1;
    }
    // Returning -1 here would make a negative score and an unacceptable run of any kernel that
    // crosses midnight; the end is on the next day instead.
    if (dh < 0) dh += 24;
    return static_cast<long double>(dh * 3600 + dm * 60 + ds) + dms / 1000.0L;
}
