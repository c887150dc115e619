#include "benchmarks/AssemblyChains.h"

std::int32_t integerAssemblyChain(std::int32_t bound) {
    std::int32_t x = -1;
    asm volatile(
        "1:\n\t"
        "lea (%q[x],%q[x]), %%ecx\n\t"
        "mov %%ecx, %%eax\n\t"
        "cltd\n\t"
        "idiv %%ecx\n\t"
        "sub %%eax, %[x]\n\t"
        "cmp %[bound], %[x]\n\t"
        "jg 1b"
        : [x] "+r"(x)
        : [bound] "r"(bound)
        : "eax", "ecx", "edx", "cc");
    return x;
}

double doubleAssemblyChain(double bound) {
    static const double two = 2.0;
    double x = -1.0;
    // The register stack at each instruction's end is in its comment, top first. GNU as reads
    // fdivrp and fsubrp with the destination operand on the right: st(1) := st(1) op st.
    asm volatile(
        "fldl %[bound]\n\t"  // bound
        "fldl %[two]\n\t"    // 2, bound
        "fldl %[x]\n"        // x, 2, bound
        "1:\n\t"
        "fld %%st(0)\n\t"           // x, x, 2, bound
        "fadd %%st(1), %%st\n\t"    // x + x, x, 2, bound
        "fld %%st(1)\n\t"           // x, x + x, x, 2, bound
        "fmul %%st(3), %%st\n\t"    // x * 2, x + x, x, 2, bound
        "fdivrp %%st, %%st(1)\n\t"  // (x + x) / (x * 2), x, 2, bound
        "fsubrp %%st, %%st(1)\n\t"  // x - quotient, 2, bound
        "fstpl %[x]\n\t"            // 2, bound
        "fldl %[x]\n\t"             // x, 2, bound
        "fcomi %%st(2), %%st\n\t"
        "ja 1b\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)"
        : [x] "+m"(x)
        : [bound] "m"(bound), [two] "m"(two)
        : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "cc");
    return x;
}
