#pragma once

// A reading of the clock in time-of-day form. The benchmark's readings come from the monotonic
// clock folded into a day, so a step of the wall clock during a run cannot distort a score.
struct TimeOfDay {
    int hour, minute, second, millisecond;
};

TimeOfDay readTimeOfDay();

// Seconds from t1 to t2, with millisecond resolution, in extended precision. An end earlier in
// the day than its start lies on the next day.
long double rtime_u(const TimeOfDay& t1, const TimeOfDay& t2);
