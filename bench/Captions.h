/*
 * Maps each of three score captions to its fixed label; the views point at string literals, so
 * they stay valid, and another value gives an empty view.
 */
#pragma once

#include <array>
#include <string_view>

#include "bench/BenchmarkRun.h"

// The labels the main window gives the three scores.
constexpr std::string_view captionLabel(Caption caption) {
    switch (caption) {
        case Caption::Integer:
            return "ALU (целочисленные вычисления) (32 бита):";
        case Caption::Double:
            return "FPU (вычисления с плавающей точкой) (64 бита):";
        case Caption::Real48:
            return "Вычисления с плавающей точкой в ALU (48 бит):";
    }
    return {};
}
