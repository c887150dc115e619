#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/Real48.h"

// The conversions' latencies: each conversion's input waits for the one before it, as in the
// 48-bit kernel, where every read converts the bytes the step before wrote. The value converted
// is the kernel's last counter.
namespace {

constexpr long double kValue = -10000000.0L;

// Keeps the value in an x87 register, as the kernel's arithmetic leaves it, so that the
// compiler can neither fold it nor copy its bytes around the floating unit.
inline void inRegister(long double& v) {
    asm volatile("" : "+t"(v));
}

// p itself, but only once v is known: fucomi of v with itself leaves the carry clear and sbb
// turns it into a zero that the next load's address waits for. The time measured includes
// these three instructions.
inline const Real48* afterValue(const Real48* p, long double v) {
    std::uintptr_t zero;
    asm volatile(
        "fucomi %%st(0), %%st\n\t"
        "sbb %[zero], %[zero]\n\t"
        "add %[zero], %[p]"
        : [p] "+r"(p), [zero] "=&r"(zero)
        : "t"(v)
        : "cc");
    return p;
}

// p itself, but only once the bytes of r are written: their first word, read back as the
// kernel's next conversion reads it, is masked to a zero that the next load's address waits
// for. The time measured includes these three instructions and the load of the next value.
inline const long double* afterBytes(const long double* p, const Real48& r) {
    std::uintptr_t zero;
    asm volatile(
        "movzwl %[r], %k[zero]\n\t"
        "and $0, %k[zero]\n\t"
        "add %[zero], %[p]"
        : [p] "+r"(p), [zero] "=&r"(zero)
        : [r] "m"(r.bytes)
        : "cc");
    return p;
}

Real48 stored(long double v) {
    Real48 r{};
    extendedToReal48(v, r);
    return r;
}

void BM_Real48ToExtended(benchmark::State& state) {
    const Real48 value = stored(kValue);
    const Real48* p = &value;
    for (auto _ : state) {
        const long double v = real48ToExtended(*p);
        p = afterValue(p, v);
    }
    if (real48ToExtended(*p) != kValue) state.SkipWithError("wrong value");
}

void BM_ExtendedToReal48(benchmark::State& state) {
    const long double value = kValue;
    const long double* p = &value;
    Real48 r{};
    for (auto _ : state) {
        long double v = *p;
        inRegister(v);
        extendedToReal48(v, r);
        p = afterBytes(p, r);
    }
    if (real48ToExtended(r) != kValue) state.SkipWithError("wrong value");
}

// One conversion to extended and one back, each waiting for the other: the unit the 48-bit
// kernel's critical path is made of.
void BM_Real48RoundTrip(benchmark::State& state) {
    Real48 r = stored(kValue);
    for (auto _ : state) {
        asm volatile("" ::: "memory");  // the next read is a real load of the bytes just written
        long double v = real48ToExtended(r);
        inRegister(v);
        extendedToReal48(v, r);
    }
    if (real48ToExtended(r) != kValue) state.SkipWithError("wrong value");
}

}  // namespace

BENCHMARK(BM_Real48ToExtended);
BENCHMARK(BM_ExtendedToReal48);
BENCHMARK(BM_Real48RoundTrip);
