#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The three kernels, in the order in which a run measures them, the main window shows their
// scores (StaticText4, StaticText5, StaticText6) and charts them (Series1, Series2, Series3),
// and a record, a result and every table list them. Wherever the program means "which
// kernel", it means a Kernel, or a position in kKernels.
enum class Kernel { Integer, Double, Real48 };

inline constexpr std::array<Kernel, 3> kKernels{Kernel::Integer, Kernel::Double, Kernel::Real48};

// How each kernel is named, in kKernels' order.
struct KernelNames {
    const char* key;           // in JSON, metrics and labels for programs: "integer"
    std::string_view caption;  // the main window's label of its score
    std::string_view heading;  // a console table's column heading: the width of its data
};

inline constexpr std::array<KernelNames, 3> kKernelNames{{
    {"integer", "ALU (целочисленные вычисления) (32 бита):", "32 бита"},
    {"double", "FPU (вычисления с плавающей точкой) (64 бита):", "64 бита"},
    {"real48", "Вычисления с плавающей точкой в ALU (48 бит):", "48 бит"},
}};

constexpr std::size_t kernelIndex(Kernel kernel) {
    return static_cast<std::size_t>(kernel);
}

constexpr const KernelNames& namesOf(Kernel kernel) {
    return kKernelNames[kernelIndex(kernel)];
}

// The label the main window gives the kernel's score.
constexpr std::string_view captionLabel(Kernel kernel) {
    return namesOf(kernel).caption;
}
