#include "bench/Kernels.h"

#include <cfenv>

#include "bench/FloatingEnvironment.h"
#include "bench/Real48.h"

// The optimiser must neither fold (x + x) / (x * 2) into 1, nor replace a loop by its closed
// form, nor unroll or vectorise across steps. An empty asm that claims to change a value in
// its register hides what the value is without costing an instruction; a memory clobber makes
// every read of a Real48 a real load and conversion.
namespace {

template <typename T>
inline void opaque(T& value) {
    asm volatile("" : "+r"(value));
}

inline void opaqueX87(long double& value) {
    asm volatile("" : "+t"(value));
}

inline long double read(const Real48& r) {
    asm volatile("" ::: "memory");
    return real48ToExtended(r);
}

std::int32_t integerChain(std::int32_t al) {
    std::int32_t xl = -1;
#pragma GCC unroll 1
    while (xl > al) {
        std::int32_t sum = xl + xl;
        std::int32_t twice = xl + xl;
        opaque(sum);
        opaque(twice);
        xl = xl - sum / twice;  // one idiv a step
    }
    return xl;
}

}  // namespace

KernelResult integerKernel(std::uint8_t k) {
    KernelResult result{};
    const int passes = k > 10 ? k / 10 : 1;
    std::int32_t al = k > 10 ? kIntegerPassBound : -50000000 * std::int32_t{k};
    opaque(al);
    std::int64_t counted = 0;
    result.t1 = readTimeOfDay();
    for (int pass = 0; pass < passes; ++pass) counted += integerChain(al);
    result.t2 = readTimeOfDay();
    result.x = static_cast<long double>(counted);
    return result;
}

KernelResult doubleKernel(std::uint8_t k) {
    std::feclearexcept(FE_ALL_EXCEPT);
    KernelResult result{};
    double xd = -1.0;
    double ad = -25000000.0 * k;
    long double two = 2.0L;
    opaqueX87(two);  // a real fmul each step, not a second addition
    result.t1 = readTimeOfDay();
#pragma GCC unroll 1
    while (xd > ad) {
        long double x = xd;
        // Each step's result is rounded to the double counter, through memory, before the
        // next test reads it.
        xd = static_cast<double>(x - (x + x) / (x * two));
    }
    result.t2 = readTimeOfDay();
    raiseFloatingErrors();
    result.x = xd;
    return result;
}

KernelResult real48Kernel(std::uint8_t k) {
    std::feclearexcept(FE_ALL_EXCEPT);
    KernelResult result{};
    Real48 xr{};
    Real48 ar{};
    extendedToReal48(-1.0L, xr);
    extendedToReal48(-5000000.0L * k, ar);
    long double two = 2.0L;
    opaqueX87(two);
    result.t1 = readTimeOfDay();
#pragma GCC unroll 1
    while (true) {
        // The loop test reads xr before ar: separate statements fix the order that the two
        // operands of a comparison would leave open.
        const long double counter = read(xr);
        const long double bound = read(ar);
        if (!(counter > bound)) break;
        const long double left = read(xr);
        const long double addend1 = read(xr);
        const long double addend2 = read(xr);
        const long double product = read(xr) * two;
        extendedToReal48(left - (addend1 + addend2) / product, xr);
    }
    result.t2 = readTimeOfDay();
    raiseFloatingErrors();
    result.x = read(xr);
    return result;
}
