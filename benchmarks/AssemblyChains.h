#pragma once

#include <cstdint>

// The integer and double kernels' steps written by hand, as the shortest dependent chains the
// processor allows for them: what the compiled kernels are measured against. Both count down
// from -1 to bound, which must be below -1, and return the final counter.

// lea, mov, cltd, idiv, sub, cmp, jg: one 32-bit signed division a step.
std::int32_t integerAssemblyChain(std::int32_t bound);

// x87 extended fadd, fmul by 2.0, fdiv and fsub, the result stored to a double in memory and
// loaded back before the comparison, as the double kernel must do every step.
double doubleAssemblyChain(double bound);
