/*
 * Sets, checks and copies the calling thread's x87 and SSE state. Exceptions stay masked during a
 * computation and leave sticky flags, so code that wants only its own errors clears the flags
 * first and asks for errors afterwards.
 */
#include "bench/FloatingEnvironment.h"

#include "bench/FloatingPointError.h"

void setFloatingEnvironment() {
    fpu_control_t cw = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM |
                       _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
    _FPU_SETCW(cw);
    std::fesetround(FE_TONEAREST);  // the SSE unit too, for the doubles outside the kernels
    std::feclearexcept(FE_ALL_EXCEPT);
}

void raiseFloatingErrors() {
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (raised == 0) return;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_INVALID) throw FloatingPointInvalidOperation();
    if (raised & FE_DIVBYZERO) throw FloatingPointDivisionByZero();
    throw FloatingPointOverflow();
}

ThreadFloatingEnvironment currentFloatingEnvironment() {
    ThreadFloatingEnvironment current{};
    std::fegetenv(&current.environment);
    _FPU_GETCW(current.x87);
    return current;
}

void adoptFloatingEnvironment(const ThreadFloatingEnvironment& from) {
    std::fesetenv(&from.environment);
    fpu_control_t x87 = from.x87;
    // Written last, so that the complete saved control word, precision included, stays in force.
    _FPU_SETCW(x87);
}
