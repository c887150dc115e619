#pragma once

#include <cfenv>

#include <fpu_control.h>

// The x87 unit is set once at start to a 64-bit significand and rounding to nearest (ties to
// even), so that every "extended" intermediate of the kernels and scores is really 80 bits
// wide. The exception flags stay masked in hardware; raiseFloatingErrors() turns a raised
// invalid-operation, division-by-zero or overflow flag into the matching exception instead.
void setFloatingEnvironment();

// Throws the exception for the first of invalid operation, division by zero and overflow whose
// flag is raised, after clearing the flags; does nothing when none is.
void raiseFloatingErrors();

// The floating environment of one thread, for another to take over: each thread has its own x87
// and SSE control words, and a new thread starts with the system's defaults, not the ones
// setFloatingEnvironment() gave the thread that created it.
struct ThreadFloatingEnvironment {
    std::fenv_t environment;  // rounding, masks and flags of both units
    fpu_control_t x87;        // with the precision, which fesetenv does not carry over
};

ThreadFloatingEnvironment currentFloatingEnvironment();
void adoptFloatingEnvironment(const ThreadFloatingEnvironment& from);
