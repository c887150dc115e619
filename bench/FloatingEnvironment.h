#pragma once

// The x87 unit is set once at start to a 64-bit significand and rounding to nearest (ties to
// even), so that every "extended" intermediate of the kernels and scores is really 80 bits
// wide. The exception flags stay masked in hardware; raiseFloatingErrors() turns a raised
// invalid-operation, division-by-zero or overflow flag into the matching exception instead.
void setFloatingEnvironment();

// Throws the exception for the first of invalid operation, division by zero and overflow whose
// flag is raised, after clearing the flags; does nothing when none is.
void raiseFloatingErrors();
