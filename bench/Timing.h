#pragma once

#include <optional>

// A reading of the clock in time-of-day form. The benchmark's readings come from the monotonic
// clock folded into a day, so a step of the wall clock during a run cannot distort a score.
struct TimeOfDay {
    int hour, minute, second, millisecond;
};

TimeOfDay readTimeOfDay();

// Seconds from t1 to t2, with millisecond resolution, in extended precision. An end earlier in
// the day than its start lies on the next day.
long double rtime_u(const TimeOfDay& t1, const TimeOfDay& t2);

// The calling thread's CPU time and the monotonic clock, in seconds: read just outside a kernel,
// their differences tell which share of its wall time the kernel had its CPU.
double threadCpuSeconds();
double monotonicSeconds();

// The share of a wall time spent on the CPU; empty for less than kShortestShareSeconds, where
// reading the clocks and a single scheduler tick outweigh whatever else ran on the CPU.
inline constexpr double kShortestShareSeconds = 0.01;
std::optional<double> cpuTimeShare(double cpuSeconds, double wallSeconds);
