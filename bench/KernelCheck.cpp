/*
 * Compares a kernel's final counter with the bound fixed by its workload, and on a mismatch throws
 * an error whose one-line text shows both numbers. The bound is computed from the kernel and k
 * each time it is needed, not stored.
 */
#include "bench/KernelCheck.h"

#include <cstdio>
#include <string>

#include "bench/Kernel.h"

namespace {

std::string counterText(long double value) {
    char text[64];
    // Twenty-one significant digits tell any two 80-bit values apart, so a slightly wrong counter
    // does not print like its bound.
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

std::string message(Kernel kernel, std::uint8_t k, long double counted) {
    std::string_view label = captionLabel(kernel);
    if (label.ends_with(':')) label.remove_suffix(1);
    return "тест «" + std::string(label) + "» не выполнил заданную работу: счётчик закончился на " +
           counterText(counted) + " вместо " + counterText(expectedCounter(kernel, k)) +
           " (k = " + std::to_string(k) + "), результата нет";
}

}  // namespace

long double expectedCounter(Kernel kernel, std::uint8_t k) {
    switch (kernel) {
        case Kernel::Integer:
            // The long double factor avoids 32-bit overflow: k = 250 gives exactly
            // -12,500,000,000.
            return -50000000.0L * k;
        case Kernel::Double:
            return -25000000.0L * k;
        case Kernel::Real48:
            return -5000000.0L * k;
    }
    return 0;
}

KernelMiscount::KernelMiscount(Kernel kernel, std::uint8_t k, long double counted)
    : std::runtime_error(message(kernel, k, counted)), kernel_(kernel), k_(k), counted_(counted) {}

void checkCounter(Kernel kernel, std::uint8_t k, const KernelResult& result) {
    // Written as a negated equality, so that a NaN counter fails too.
    if (!(result.x == expectedCounter(kernel, k))) throw KernelMiscount(kernel, k, result.x);
}
